// The command line: what each option asks for, how a bad one ends the program,
// and a channel given there opening at start without rewriting config.xml.
#include "host/command_line.h"
#include "host/port_list.h"
#include "host/start_request.h"
#include "session/app_state.h"
#include "support/scratch_home.h"
#include "transport/udp_link.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <algorithm>

namespace {

QStringList withProgram(const QStringList &arguments)
{
    return QStringList{QStringLiteral("quorvix")} + arguments;
}

// The built program, started offscreen (or with no display at all) with its
// settings in `home`.
struct Program {
    QProcess process;

    enum Display { offscreen, none };

    Program(const QStringList &arguments, const QString &home, Display display = offscreen)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        if (display == offscreen)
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
        row("device", {QStringLiteral("/dev/ttyACM0")}, int(ChannelKind::serial), QStringLiteral("/dev/ttyACM0"), 0, 0);
        row("device with -b", {QStringLiteral("-b"), QStringLiteral("921600"), QStringLiteral("/dev/ttyUSB1")},
            int(ChannelKind::serial), QStringLiteral("/dev/ttyUSB1"), 0, 921600);
        row("device as a relative path", {QStringLiteral("./pty0")}, int(ChannelKind::serial),
            QDir::current().absoluteFilePath(QStringLiteral("pty0")), 0, 0);
        row("device after --", {QStringLiteral("--"), QStringLiteral("/dev/-odd")}, int(ChannelKind::serial),
            QStringLiteral("/dev/-odd"), 0, 0);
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
        row("baud alone", {QStringLiteral("--baud=9600")}, "--baud applies to a serial port (DEVICE or --serial) only");
        row("-p alone", {QStringLiteral("-p"), QStringLiteral("even")}, "--parity applies to a serial port");
        row("flow with tcp", {QStringLiteral("--flow=hard"), QStringLiteral("--tcp=127.0.0.1:1")},
            "--flow applies to a serial port");
        row("two devices", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")},
            "Unexpected argument: /dev/ttyUSB1");
        row("device and --serial", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("--serial=/dev/ttyUSB1")},
            "at most one of --serial, --tcp, --tcp-server and --udp (a DEVICE counts as --serial)");
        row("device and --udp", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("--udp=0")}, "a DEVICE counts");
        row("data bits 9", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("-d"), QStringLiteral("9")},
            "--databits needs 5, 6, 7 or 8, not '9'");
        row("stop bits 3", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("--stopbits=3")},
            "--stopbits needs 1, 1.5 or 2, not '3'");
        row("parity letter", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("-p"), QStringLiteral("e")},
            "--parity needs none, odd, even, mark or space, not 'e'");
        row("flow by its stored name", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("-f"), QStringLiteral("rtscts")},
            "--flow needs none, hard or soft, not 'rtscts'");
        row("baud negative", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("-b"), QStringLiteral("-9600")},
            "Missing value after '-b'");
        row("value swallows an option", {QStringLiteral("--config-dir"), QStringLiteral("--udp"), QStringLiteral("0")},
            "Missing value after '--config-dir'");
        row("short value swallows an option", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("-b"), QStringLiteral("-d"),
                                               QStringLiteral("8")},
            "Missing value after '-b'");
        row("value missing at the end", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("--parity")},
            "Missing value after '--parity'");
        row("log file is a folder", {QStringLiteral("--log-file=/tmp")}, "--log-file needs a file in a folder that exists: /tmp");
        row("log file in no folder", {QStringLiteral("--log-file=/no/such/folder/run.log")},
            "--log-file needs a file in a folder that exists");
        row("log file twice", {QStringLiteral("--log-file=/tmp/a.log"), QStringLiteral("--log-file=/tmp/b.log")},
            "--log-file is given more than once");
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
        QVERIFY2(text.startsWith(QStringLiteral("Usage: quorvix [options] [DEVICE]\n")), qPrintable(text));
        for (const char *option : {"--config-dir <DIR>", "--serial <PATH>", "-b, --baud <N>", "-d, --databits <BITS>",
                                   "-s, --stopbits <BITS>", "-p, --parity <PARITY>", "-f, --flow <FLOW>", "-l, --list",
                                   "--tcp <HOST:PORT>", "--tcp-server <[ADDRESS:]PORT>", "--udp <LOCALPORT[,HOST:PORT]>",
                                   "--log-file <FILE>", "--hex", "--timestamps", "--help-all", "--version", "DEVICE"})
            QVERIFY2(text.contains(QLatin1String(option)), option);
        // Qt's own options are for --help-all.
        QVERIFY(!text.contains(QStringLiteral("-platform")));
    }

    // --help-all prints Qt's options too, and ends without a window, even
    // without any display.
    void printsAllHelpWithoutADisplay()
    {
        ScratchHome home;
        Program help({QStringLiteral("--help-all")}, home.path(), Program::none);
        QVERIFY(help.process.waitForFinished(30000));
        QCOMPARE(help.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(help.process.exitCode(), 0);
        const QString text = QString::fromLocal8Bit(help.process.readAllStandardOutput());
        QVERIFY2(text.startsWith(QStringLiteral("Usage: quorvix [options] [DEVICE]\n")), qPrintable(text));
        for (const char *option : {"--tcp-server <[ADDRESS:]PORT>", "--log-file <FILE>", "-platform", "-reverse"})
            QVERIFY2(text.contains(QLatin1String(option)), option);
    }

    // Qt's own options are Qt's to take; the program's stay its own.
    void acceptsQtsOwnOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("-platform") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")};
        QTest::newRow("--platform") << QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen")};
        QTest::newRow("--style") << QStringList{QStringLiteral("--style"), QStringLiteral("Fusion")};
        QTest::newRow("-style=") << QStringList{QStringLiteral("-style=Fusion")};
        QTest::newRow("-reverse") << QStringList{QStringLiteral("-reverse")};
    }

    void acceptsQtsOwnOptions()
    {
        QFETCH(QStringList, arguments);
        ScratchHome home;
        Program version(arguments + QStringList{QStringLiteral("--version")}, home.path());
        QVERIFY(version.process.waitForFinished(30000));
        QCOMPARE(version.process.exitCode(), 0);
        QCOMPARE(version.process.readAllStandardOutput().trimmed(), QByteArray("Quorvix " QUORVIX_VERSION));
    }

    void readsSerialSettings_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<QString>("flow");
        QTest::newRow("short options") << QStringList{QStringLiteral("-b"), QStringLiteral("9600"), QStringLiteral("-d"),
                                                      QStringLiteral("7"), QStringLiteral("-s"), QStringLiteral("2"),
                                                      QStringLiteral("-p"), QStringLiteral("even"), QStringLiteral("-f"),
                                                      QStringLiteral("hard"), QStringLiteral("/dev/ttyUSB0")}
                                       << 9600 << 7 << 2 << QStringLiteral("even") << QStringLiteral("rtscts");
        QTest::newRow("long options") << QStringList{QStringLiteral("--serial=/dev/ttyUSB0"),
                                                     QStringLiteral("--baud=57600"), QStringLiteral("--databits=5"),
                                                     QStringLiteral("--stopbits=1.5"), QStringLiteral("--parity=space"),
                                                     QStringLiteral("--flow=soft")}
                                      << 57600 << 5 << 3 << QStringLiteral("space") << QStringLiteral("xonxoff");
        QTest::newRow("value joined to a short option")
            << QStringList{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("-b115200"), QStringLiteral("-pmark"),
                           QStringLiteral("-fnone"), QStringLiteral("-s1"), QStringLiteral("-d8")}
            << 115200 << 8 << 1 << QStringLiteral("mark") << QStringLiteral("none");
    }

    // Each setting reaches the session for this run; config.xml keeps its own.
    void readsSerialSettings()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, baud);
        QFETCH(int, dataBits);
        QFETCH(int, stopBits);
        QFETCH(QString, parity);
        QFETCH(QString, flow);
        const CommandLine read = CommandLine::parse(withProgram(arguments));
        QCOMPARE(read.error, QString());

        ScratchHome home;
        AppState state;
        const SerialParams stored = state.settings.serial;
        openRequestedChannel(state, read.request);
        QCOMPARE(state.settings.serialChoice.selectedPort, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(state.settings.serial.baud, baud);
        QCOMPARE(state.settings.serial.dataBits, dataBits);
        QCOMPARE(state.settings.serial.stopBits, stopBits);
        QCOMPARE(state.settings.serial.parity, parity);
        QCOMPARE(state.settings.serial.flow, flow);
        QVERIFY(!state.dirty);
        state.touch();
        state.saveConfig();
        AppState next;
        QCOMPARE(next.settings.serial, stored);
    }

    // --hex and --timestamps set the receive view for this run only.
    void setsTheReceiveViewForThisRun()
    {
        ScratchHome home;
        {
            AppState stored;
            stored.settings.receive.mixedView = true;
            stored.settings.receive.showTimestamp = false;
            stored.saveConfig();
        }
        const CommandLine read =
            CommandLine::parse(withProgram({QStringLiteral("--hex"), QStringLiteral("--timestamps")}));
        QCOMPARE(read.error, QString());
        AppState state;
        applyStartRequest(state, read.request);
        QVERIFY(state.settings.receive.hexView);
        QVERIFY(!state.settings.receive.mixedView);
        QVERIFY(state.settings.receive.showTimestamp);
        QVERIFY(!state.dirty);
        state.settings.app.maxLines = 5000;
        state.touch();
        state.saveConfig();
        const QByteArray saved = home.readConfig();
        QVERIFY2(saved.contains("hexView=\"0\"") && saved.contains("mixedView=\"1\"")
                     && saved.contains("showTimestamp=\"0\""),
                 saved.constData());
    }

    // --log-file: every line of the run goes to that file, after what it held;
    // the stored log-to-file setting is left alone.
    void writesTheLogFileForThisRun()
    {
        ScratchHome home;
        const QString path = home.path() + QStringLiteral("/run.log");
        {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier run\n");
        }
        const CommandLine read = CommandLine::parse(
            withProgram({QStringLiteral("--log-file"), path, QStringLiteral("--udp"), QStringLiteral("0")}));
        QCOMPARE(read.error, QString());
        AppState state;
        applyStartRequest(state, read.request);
        openRequestedChannel(state, read.request);
        QTRY_VERIFY_WITH_TIMEOUT(state.connected, 10000);
        state.addSys(QStringLiteral("marker line"));
        state.logFile.flush();
        QFile log(path);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY2(text.startsWith(QStringLiteral("earlier run\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("marker line")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("UDP")), qPrintable(text));
        QVERIFY(!state.settings.app.logToFile);
        QVERIFY(!state.dirty);
        QVERIFY(!QDir(home.path() + QStringLiteral("/logs")).exists());
    }

    // A log file that cannot be written is given up once, with the reason,
    // and the stored settings stay as they were.
    void logFileThatFailsIsGivenUp()
    {
        ScratchHome home;
        const QString folder = home.path() + QStringLiteral("/gone");
        QVERIFY(QDir().mkpath(folder));
        const CommandLine read =
            CommandLine::parse(withProgram({QStringLiteral("--log-file"), folder + QStringLiteral("/run.log")}));
        QCOMPARE(read.error, QString());
        QVERIFY(QDir(folder).removeRecursively());
        AppState state;
        applyStartRequest(state, read.request);
        state.addSys(QStringLiteral("first"));
        state.addSys(QStringLiteral("second"));
        int failures = 0;
        for (const LogLine &line : state.logs)
            failures += line.text.value_or(QString()).startsWith(QStringLiteral("日志文件写入失败：")) ? 1 : 0;
        QCOMPARE(failures, 1);
        QCOMPARE(state.logFile.fixedFile(), QString());
        QVERIFY(!state.dirty);
    }

    // A port the system chose is said in the log, and it is the one bound.
    void udpOnAnyPortSaysWhichOne()
    {
        ScratchHome home;
        const CommandLine read = CommandLine::parse(withProgram({QStringLiteral("--udp"), QStringLiteral("0")}));
        QCOMPARE(read.error, QString());
        AppState state;
        openRequestedChannel(state, read.request);
        QTRY_VERIFY_WITH_TIMEOUT(state.connected, 10000);
        const quint16 bound = qobject_cast<UdpLink *>(state.link())->boundPort();
        QVERIFY(bound != 0);
        const QString said = QStringLiteral("UDP 本地端口 %1（系统分配）").arg(bound);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(state.logs.begin(), state.logs.end(),
                                             [&said](const LogLine &line) { return line.text == said; }),
                                 10000);
        QUdpSocket peer;
        QCOMPARE(peer.writeDatagram("hello", QHostAddress::LocalHost, bound), qint64(5));
        QTRY_COMPARE_WITH_TIMEOUT(state.rxBytes, qint64(5), 10000);
    }

    // The ports the scan finds, one line each, in columns.
    void listsPortsInColumns()
    {
        SerialPortInfo usb;
        usb.name = QStringLiteral("/dev/ttyUSB0");
        usb.description = QStringLiteral("CP2102 USB to UART Bridge Controller");
        usb.vidPid = QStringLiteral("10C4:EA60");
        SerialPortInfo board;
        board.name = QStringLiteral("/dev/ttyS1");
        board.description = QStringLiteral("ttyS1");
        SerialPortInfo acm;
        acm.name = QStringLiteral("/dev/ttyACM10");
        acm.vidPid = QStringLiteral("2341:0043");
        QCOMPARE(portListText({usb, board, acm}),
                 QStringLiteral("/dev/ttyUSB0   CP2102 USB to UART Bridge Controller  10C4:EA60\n"
                                "/dev/ttyS1     ttyS1\n"
                                "/dev/ttyACM10                                        2341:0043\n"));
        QCOMPARE(portListText({}), QString());
    }

    // --list prints the ports and ends; with none, it says so on standard error.
    void programListsPorts()
    {
        ScratchHome home;
        Program list({QStringLiteral("-l")}, home.path());
        QVERIFY(list.process.waitForFinished(30000));
        QCOMPARE(list.process.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(list.process.readAllStandardOutput());
        const QString error = QString::fromLocal8Bit(list.process.readAllStandardError());
        if (out.isEmpty()) {
            QVERIFY2(error.endsWith(QStringLiteral("No serial ports found.\n")), qPrintable(error));
        } else {
            QVERIFY2(!error.contains(QStringLiteral("No serial ports")), qPrintable(error));
            for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
                QVERIFY2(line.startsWith(QStringLiteral("/dev/")), qPrintable(line));
        }
    }

    // A server given only a port listens on every address, IPv4 and IPv6,
    // and the start-up network refresh leaves it so.
    void programServesEveryAddress()
    {
        quint16 port = 0;
        {
            QTcpServer probe; // a port that was free a moment ago
            QVERIFY(probe.listen(QHostAddress::Any, 0));
            port = probe.serverPort();
        }
        ScratchHome home;
        Program program({QStringLiteral("--tcp-server"), QString::number(port)}, home.path());
        for (const QHostAddress &address : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
            QTcpSocket client;
            // Until the window is up nothing listens; try again until it does.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    client.abort();
                    client.connectToHost(address, port);
                    return client.waitForConnected(1000);
                }() || program.process.state() == QProcess::NotRunning,
                60000);
            QVERIFY2(client.state() == QAbstractSocket::ConnectedState,
                     qPrintable(address.toString() + u' ' + QString::fromLocal8Bit(program.process.readAllStandardError())));
        }
        // Long after the start-up refresh, a new client is still welcome on both.
        QTest::qWait(2000);
        for (const QHostAddress &address : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
            QTcpSocket client;
            client.connectToHost(address, port);
            QVERIFY2(client.waitForConnected(10000), qPrintable(address.toString()));
        }
    }

    // An address given is the one listened on, and kept.
    void serverKeepsTheAddressGiven()
    {
        ScratchHome home;
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::Any, 0));
            port = probe.serverPort();
        }
        const CommandLine read =
            CommandLine::parse(withProgram({QStringLiteral("--tcp-server"), QStringLiteral("[::1]:%1").arg(port)}));
        QCOMPARE(read.error, QString());
        AppState state;
        state.interfaceProbe = [] { return QList<NetIface>{{QStringLiteral("eth0"), QStringLiteral("192.0.2.2")}}; };
        openRequestedChannel(state, read.request);
        QTRY_VERIFY_WITH_TIMEOUT(state.connected && state.netLoaded, 10000);
        QCOMPARE(state.settings.network.serverBind, QStringLiteral("::1"));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHostIPv6, port);
        QVERIFY(client.waitForConnected(10000));
        QTcpSocket other;
        other.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!other.waitForConnected(3000));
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
