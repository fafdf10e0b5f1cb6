// The command line: what each option asks for, how a bad one ends the program,
// and a channel given there opening at start without rewriting config.xml.
#include "host/command_line.h"
#include "session/app_state.h"
#include "support/scratch_home.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

QStringList withProgram(const QStringList &arguments)
{
    return QStringList{QStringLiteral("quorvix")} + arguments;
}

// The built program, started offscreen with its settings in `home`.
struct Program {
    QProcess process;

    Program(const QStringList &arguments, const QString &home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QUORVIX_HOME"), home);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUORVIX_PROGRAM), arguments);
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(10000))
                process.kill();
            process.waitForFinished();
        }
    }
};

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEachOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("channel"); // -1: none
        QTest::addColumn<QString>("target"); // the serial path or the host
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("number"); // the baud rate or the UDP local port, else 0
        const auto row = [](const char *name, const QStringList &arguments, int channel, const QString &target,
                            int port, int number) {
            QTest::newRow(name) << arguments << channel << target << port << number;
        };
        row("nothing", {}, -1, {}, 0, 0);
        row("serial", {QStringLiteral("--serial"), QStringLiteral("/dev/ttyUSB0")}, int(ChannelKind::serial),
            QStringLiteral("/dev/ttyUSB0"), 0, 0);
        row("serial with baud", {QStringLiteral("--serial=/dev/pts/3"), QStringLiteral("--baud"), QStringLiteral("9600")},
            int(ChannelKind::serial), QStringLiteral("/dev/pts/3"), 0, 9600);
        row("tcp", {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:9000")}, int(ChannelKind::tcpClient),
            QStringLiteral("127.0.0.1"), 9000, 0);
        row("tcp name", {QStringLiteral("--tcp"), QStringLiteral("device.local:23")}, int(ChannelKind::tcpClient),
            QStringLiteral("device.local"), 23, 0);
        row("tcp IPv6", {QStringLiteral("--tcp"), QStringLiteral("[::1]:8080")}, int(ChannelKind::tcpClient),
            QStringLiteral("::1"), 8080, 0);
        row("server port", {QStringLiteral("--tcp-server"), QStringLiteral("8080")}, int(ChannelKind::tcpServer), {},
            8080, 0);
        row("server address", {QStringLiteral("--tcp-server"), QStringLiteral("127.0.0.1:65535")},
            int(ChannelKind::tcpServer), QStringLiteral("127.0.0.1"), 65535, 0);
        row("udp local", {QStringLiteral("--udp"), QStringLiteral("0")}, int(ChannelKind::udp), {}, 0, 0);
        row("udp target", {QStringLiteral("--udp"), QStringLiteral("7000,127.0.0.1:7001")}, int(ChannelKind::udp),
            QStringLiteral("127.0.0.1"), 7001, 7000);
    }

    void readsEachOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, channel);
        QFETCH(QString, target);
        QFETCH(int, port);
        QFETCH(int, number);
        const CommandLine read = CommandLine::parse(withProgram(arguments));
        QCOMPARE(read.error, QString());
        QCOMPARE(read.output, QString());
        const StartRequest &request = read.request;
        QCOMPARE(request.channel ? int(*request.channel) : -1, channel);
        QCOMPARE(request.channel == ChannelKind::serial ? request.serialPort : request.host, target);
        QCOMPARE(request.port, port);
        QCOMPARE(request.channel == ChannelKind::serial ? request.baud.value_or(0) : request.udpLocalPort, number);
    }

    void readsTheConfigFolder()
    {
        const CommandLine read = CommandLine::parse(withProgram({QStringLiteral("--config-dir"), QStringLiteral("/tmp/q")}));
        QCOMPARE(read.error, QString());
        QCOMPARE(read.request.configDir, QStringLiteral("/tmp/q"));
    }

    // Each bad form ends the program with status 2 and says what was wrong.
    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const auto row = [](const char *name, const QStringList &arguments, const char *message) {
            QTest::newRow(name) << arguments << QString::fromLatin1(message);
        };
        row("unknown option", {QStringLiteral("--tcpp=1")}, "Unknown option 'tcpp'");
        row("value missing", {QStringLiteral("--tcp")}, "Missing value after '--tcp'");
        row("positional", {QStringLiteral("extra")}, "Unexpected argument: extra");
        row("two channels", {QStringLiteral("--tcp=127.0.0.1:1"), QStringLiteral("--udp=0")},
            "at most one of --serial, --tcp, --tcp-server and --udp");
        row("twice", {QStringLiteral("--tcp=a:1"), QStringLiteral("--tcp=b:2")}, "--tcp is given more than once");
        row("baud alone", {QStringLiteral("--baud=9600")}, "--baud applies to --serial only");
        row("baud not a number", {QStringLiteral("--serial=/dev/null"), QStringLiteral("--baud=fast")},
            "--baud needs a positive whole number, not 'fast'");
        row("baud zero", {QStringLiteral("--serial=/dev/null"), QStringLiteral("--baud=0")},
            "--baud needs a positive whole number");
        row("serial empty", {QStringLiteral("--serial=")}, "--serial needs the path of a serial port");
        row("tcp without port", {QStringLiteral("--tcp=127.0.0.1")}, "--tcp needs HOST:PORT, not '127.0.0.1'");
        row("tcp without host", {QStringLiteral("--tcp=:80")}, "--tcp needs HOST:PORT");
        row("tcp port too large", {QStringLiteral("--tcp=127.0.0.1:65536")}, "a port is a number from 1 to 65535");
        row("tcp port zero", {QStringLiteral("--tcp=127.0.0.1:0")}, "--tcp needs HOST:PORT");
        row("server port text", {QStringLiteral("--tcp-server=http")}, "--tcp-server needs [ADDRESS:]PORT, not 'http'");
        row("udp local too large", {QStringLiteral("--udp=70000")}, "--udp needs LOCALPORT[,HOST:PORT], not '70000'");
        row("udp bad target", {QStringLiteral("--udp=0,127.0.0.1")}, "--udp needs LOCALPORT[,HOST:PORT]");
        row("config dir is a file", {QStringLiteral("--config-dir=/dev/null")}, "--config-dir needs a folder: /dev/null");
    }

    void refusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QVERIFY2(CommandLine::parse(withProgram(arguments)).error.contains(message),
                 qPrintable(CommandLine::parse(withProgram(arguments)).error));

        ScratchHome home;
        Program program(arguments, home.path());
        QVERIFY(program.process.waitForFinished(30000));
        QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process.exitCode(), CommandLine::usageError);
        const QString error = QString::fromLocal8Bit(program.process.readAllStandardError());
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(program.process.readAllStandardOutput().isEmpty());
    }

    void printsHelpAndVersion()
    {
        ScratchHome home;
        Program version({QStringLiteral("--version")}, home.path());
        QVERIFY(version.process.waitForFinished(30000));
        QCOMPARE(version.process.exitCode(), 0);
        QCOMPARE(version.process.readAllStandardOutput().trimmed(), QByteArray("Quorvix " QUORVIX_VERSION));

        Program help({QStringLiteral("--help")}, home.path());
        QVERIFY(help.process.waitForFinished(30000));
        QCOMPARE(help.process.exitCode(), 0);
        const QString text = QString::fromLocal8Bit(help.process.readAllStandardOutput());
        for (const char *option : {"--config-dir <DIR>", "--serial <PATH>", "--baud <N>", "--tcp <HOST:PORT>",
                                   "--tcp-server <[ADDRESS:]PORT>", "--udp <LOCALPORT[,HOST:PORT]>", "--version"})
            QVERIFY2(text.contains(QLatin1String(option)), option);
    }

    // The real program connects to a loopback listener once its window is up,
    // and config.xml stays as the user left it.
    void programOpensTheChannelAtStart()
    {
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        ScratchHome home;
        const QString configDir = home.path() + QStringLiteral("/settings");
        Program program({QStringLiteral("--config-dir"), configDir, QStringLiteral("--tcp"),
                         QStringLiteral("127.0.0.1:%1").arg(listener.serverPort())},
                        home.path());
        QTRY_VERIFY_WITH_TIMEOUT(listener.hasPendingConnections() || program.process.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(listener.hasPendingConnections(), program.process.readAllStandardError().constData());

        // Nothing was changed by hand, so nothing was saved, here or in QUORVIX_HOME.
        QTest::qWait(AppState::autoSaveDelayMs * 2);
        QVERIFY(!QFile::exists(configDir + QStringLiteral("/config.xml")));
        QVERIFY(!QFile::exists(home.configPath()));
    }

    // Each kind of channel takes its settings from the request and is opened
    // (at start nothing is open yet, so each case closes what it opened).
    void opensEachKindOfChannel()
    {
        ScratchHome home;
        AppState state;
        StartRequest udp;
        udp.channel = ChannelKind::udp;
        udp.udpLocalPort = 0;
        udp.host = QStringLiteral("127.0.0.1");
        udp.port = 9;
        openRequestedChannel(state, udp);
        QCOMPARE(state.settings.channel, ChannelKind::udp);
        QCOMPARE(state.settings.network.udpLocalPort, QStringLiteral("0"));
        QCOMPARE(state.settings.network.udpHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(state.settings.network.udpPort, 9);
        QTRY_VERIFY_WITH_TIMEOUT(state.connected, 10000);
        state.toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!state.connected && !state.link(), 10000);

        StartRequest server;
        server.channel = ChannelKind::tcpServer;
        server.host = QStringLiteral("127.0.0.1");
        {
            QTcpServer probe; // a port that was free a moment ago
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            server.port = probe.serverPort();
        }
        openRequestedChannel(state, server);
        QCOMPARE(state.settings.channel, ChannelKind::tcpServer);
        QCOMPARE(state.settings.network.serverBind, QStringLiteral("127.0.0.1"));
        QCOMPARE(state.settings.network.serverPort, server.port);
        QTRY_VERIFY_WITH_TIMEOUT(state.connected, 10000);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port);
        QVERIFY(client.waitForConnected(10000));
        state.toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!state.connected && !state.link(), 10000);

        StartRequest serial;
        serial.channel = ChannelKind::serial;
        serial.serialPort = home.path() + QStringLiteral("/no-such-port");
        serial.baud = 57600;
        openRequestedChannel(state, serial);
        QCOMPARE(state.settings.channel, ChannelKind::serial);
        QCOMPARE(state.settings.serialChoice.selectedPort, serial.serialPort);
        QCOMPARE(state.settings.serial.baud, 57600);
        // No such port: the open was tried and its failure logged.
        QTRY_VERIFY_WITH_TIMEOUT(state.logs.back().text.value_or(QString()).startsWith(QStringLiteral("打开失败：")), 10000);
        QVERIFY(!state.dirty);
    }

    // Settings from the command line hold for the run; config.xml keeps the
    // stored ones until the user changes that same setting.
    void channelSettingsAreNotSavedUnlessChanged()
    {
        ScratchHome home;
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        {
            AppState stored;
            stored.settings.network.host = QStringLiteral("127.0.0.9");
            stored.settings.network.port = 4001;
            stored.saveConfig();
        }
        AppState state;
        StartRequest request;
        request.channel = ChannelKind::tcpClient;
        request.host = QStringLiteral("127.0.0.1");
        request.port = listener.serverPort();
        openRequestedChannel(state, request);
        QCOMPARE(state.settings.channel, ChannelKind::tcpClient);
        QCOMPARE(state.settings.network.host, QStringLiteral("127.0.0.1"));
        QVERIFY(!state.dirty);
        QTRY_VERIFY_WITH_TIMEOUT(state.connected, 10000);
        QVERIFY(listener.hasPendingConnections());

        // Another setting changes: it is saved, the command line's are not.
        state.settings.app.maxLines = 5000;
        state.touch();
        state.saveConfig();
        QByteArray saved = home.readConfig();
        QVERIFY(saved.contains("maxLines=\"5000\""));
        QVERIFY2(saved.contains("host=\"127.0.0.9\"") && saved.contains("port=\"4001\""), saved.constData());
        QVERIFY(saved.contains("channel=\"serial\""));
        QCOMPARE(state.settings.network.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(state.settings.channel, ChannelKind::tcpClient);

        // The user sets the host: from now on it is theirs and saved.
        state.settings.network.host = QStringLiteral("127.0.0.5");
        state.touch();
        state.saveConfig();
        saved = home.readConfig();
        QVERIFY(saved.contains("host=\"127.0.0.5\""));
        QVERIFY(saved.contains("port=\"4001\""));
    }
};

QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
