// The command line: what each option asks for, how a bad one ends the program,
// and a channel given there opening at start without rewriting config.xml.
#include "host/command_line.h"
#include "host/port_list.h"
#include "host/start_request.h"
#include "session/app_state.h"
#include "session/workspace.h"
#include "support/scratch_home.h"
#include "transport/udp_link.h"

#include <QDir>
#include <QVariant>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <algorithm>

namespace {

// CommandLine::parse takes a full argument list with the program's name first, so an option put at
// index 0 would be in the name's place. Child processes started through Program don't need this,
// since QProcess supplies the name itself.
QStringList withProgram(const QStringList &arguments)
{
    return QStringList{QStringLiteral("quorvix")} + arguments;
}

// "serial /dev/ttyUSB0 baud=9600", "tcpServer :9000", "udp 0 127.0.0.1:7001":
// the channel and the settings given for it.
QString summary(const ChannelRequest &channel)
{
    QStringList parts{identifier(channel.kind)};
    switch (channel.kind) {
    case ChannelKind::serial: {
        parts.append(channel.serialPort);
        const SerialRequest &serial = channel.serial;
        // Appends a setting only when its optional holds a value, so a row can tell "not given"
        // from "given with the usual value". QVariant lets the same lambda print both numbers and
        // words.
        const auto add = [&parts](const char *name, const auto &value) {
            if (value)
                parts.append(QString::fromLatin1(name) + u'=' + QVariant(*value).toString());
        };
        add("baud", serial.baud);
        add("dataBits", serial.dataBits);
        add("stopBits", serial.stopBits);
        add("parity", serial.parity);
        add("flow", serial.flow);
        break;
    }
    case ChannelKind::udp:
        parts.append(QString::number(channel.udpLocalPort));
        if (!channel.host.isEmpty())
            parts.append(channel.host + u':' + QString::number(channel.port));
        break;
    default:
        // Serves both TCP kinds. A server without an address prints as ":9000", and an IPv6 host
        // appears without brackets, so "::1:2" reads as host ::1 and port 2.
        parts.append(channel.host + u':' + QString::number(channel.port));
        break;
    }
    return parts.join(u' ');
}

// The built program, started offscreen (or with no display at all) with its
// settings in `home`.
struct Program {
    QProcess process;

    enum Display { offscreen, none };

    // Starts the program and returns at once, so callers must wait for it to finish or poll for
    // its effect. Arguments go as a list, without a shell, so characters such as brackets and
    // commas need no quoting.
    Program(const QStringList &arguments, const QString &home, Display display = offscreen)
    {
        // The rest of the environment is passed on, since the program may need it to find its
        // libraries. The three display variables are taken out so that the desktop running the
        // tests cannot decide which platform the child uses.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        if (display == offscreen)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Points the child at the scratch folder, so that a test neither reads nor changes the
        // settings of the person running it.
        environment.insert(QStringLiteral("QUORVIX_HOME"), home);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUORVIX_PROGRAM), arguments);
    }
    // Some tests leave the window running on purpose, and this is what ends it. It asks politely
    // first, kills after ten seconds, and then waits again so that the process is gone before the
    // QProcess and the test's scratch folder are destroyed.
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

// Tests the command line at several depths: parsing alone, the parsed request applied to a session
// or a workspace, the channels then opened, and the built program run as a child process.
// In-process tests follow the order of a start: parse, check that error is empty,
// applyStartRequest, then openRequestedChannels. A ScratchHome comes before any AppState or
// Workspace whose settings matter, because those load config.xml from it when built and save back
// to it.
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
        // Gives every row the same typed columns, so that an argument of the wrong type fails to
        // compile. Streamed straight into newRow, it would only fail when the test runs.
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
        // A relative device path is resolved against the current folder while parsing, so the
        // request holds a full path and does not depend on where the program is later.
        row("device as a relative path", {QStringLiteral("./pty0")}, int(ChannelKind::serial),
            QDir::current().absoluteFilePath(QStringLiteral("pty0")), 0, 0);
        row("device after --", {QStringLiteral("--"), QStringLiteral("/dev/-odd")}, int(ChannelKind::serial),
            QStringLiteral("/dev/-odd"), 0, 0);
        row("tcp", {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:9000")}, int(ChannelKind::tcpClient),
            QStringLiteral("127.0.0.1"), 9000, 0);
        row("tcp name", {QStringLiteral("--tcp"), QStringLiteral("device.local:23")}, int(ChannelKind::tcpClient),
            QStringLiteral("device.local"), 23, 0);
        // The brackets separate the address from the port and are not part of the host:
        // "[::1]:8080" gives ::1 and 8080.
        row("tcp IPv6", {QStringLiteral("--tcp"), QStringLiteral("[::1]:8080")}, int(ChannelKind::tcpClient),
            QStringLiteral("::1"), 8080, 0);
        row("server port", {QStringLiteral("--tcp-server"), QStringLiteral("8080")}, int(ChannelKind::tcpServer), {},
            8080, 0);
        row("server address", {QStringLiteral("--tcp-server"), QStringLiteral("127.0.0.1:65535")},
            int(ChannelKind::tcpServer), QStringLiteral("127.0.0.1"), 65535, 0);
        // A lone 0 is accepted as a local port and means that the system chooses one. A TCP port
        // of 0 is refused, as the rows of refusesBadArguments show.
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
        const QList<ChannelRequest> &channels = read.request.channels;
        QCOMPARE(channels.size(), channel < 0 ? 0 : 1);
        // value(0) returns a default request when the list is empty, so the "nothing" row can pass
        // through the same comparisons. That row therefore also relies on a default request having
        // port 0, an empty host and local port 0.
        const ChannelRequest given = channels.value(0);
        const bool serial = channel == int(ChannelKind::serial);
        QCOMPARE(channels.isEmpty() ? -1 : int(given.kind), channel);
        QCOMPARE(serial ? given.serialPort : given.host, target);
        QCOMPARE(given.port, port);
        // The number column has two meanings, chosen by the kind: the baud rate for a serial port
        // and the local port otherwise. A baud rate that was not given counts as 0.
        QCOMPARE(serial ? given.serial.baud.value_or(0) : given.udpLocalPort, number);
    }

    // Channels open in the order given, one session each; a serial setting
    // holds for the port given just before it, or for every port when given
    // before any channel.
    void readsChannelsInOrder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("channels");
        const auto row = [](const char *name, const char *arguments, const QStringList &channels) {
            // The argument text is split at single spaces, so a row here cannot hold a value with
            // a space in it, and a doubled space would add an empty argument.
            QTest::newRow(name) << QString::fromLatin1(arguments).split(u' ') << channels;
        };
        row("two serial ports", "--serial /dev/pts/3 --serial /dev/pts/4",
            {QStringLiteral("serial /dev/pts/3"), QStringLiteral("serial /dev/pts/4")});
        row("mixed", "--serial /dev/pts/3 --tcp-server 9000",
            {QStringLiteral("serial /dev/pts/3"), QStringLiteral("tcpServer :9000")});
        row("the same kind twice", "--tcp 127.0.0.1:1 --tcp [::1]:2",
            {QStringLiteral("tcpClient 127.0.0.1:1"), QStringLiteral("tcpClient ::1:2")});
        row("device first", "/dev/ttyUSB0 --udp 0", {QStringLiteral("serial /dev/ttyUSB0"), QStringLiteral("udp 0")});
        row("device last", "--udp 7000,127.0.0.1:7001 /dev/ttyUSB0",
            {QStringLiteral("udp 7000 127.0.0.1:7001"), QStringLiteral("serial /dev/ttyUSB0")});
        row("each setting after its port", "--serial /dev/A -b 9600 --serial /dev/B -b 115200 -p even",
            {QStringLiteral("serial /dev/A baud=9600"), QStringLiteral("serial /dev/B baud=115200 parity=even")});
        // The baud rate and flow control come before any channel, so both ports get them. The data
        // bits follow /dev/B and stay with it, so /dev/A shows no dataBits. The word "soft" is
        // stored as xonxoff.
        row("settings before every channel", "-b 57600 -f soft /dev/A --serial /dev/B -d 7",
            {QStringLiteral("serial /dev/A baud=57600 flow=xonxoff"),
             QStringLiteral("serial /dev/B baud=57600 dataBits=7 flow=xonxoff")});
        // Falling back goes to the general value, not to the previous port's: /dev/A takes its own
        // 19200, and /dev/B returns to 9600.
        row("a port's own setting wins", "-b 9600 --serial /dev/A -b 19200 --serial /dev/B",
            {QStringLiteral("serial /dev/A baud=19200"), QStringLiteral("serial /dev/B baud=9600")});
        // A plain device counts at the place where it stands, so "-s 1.5" belongs to /dev/A and
        // not to the --serial port before it. One and a half stop bits are held as the number 3.
        row("device among the options", "--serial /dev/B -p odd /dev/A -s 1.5 --tcp 127.0.0.1:9",
            {QStringLiteral("serial /dev/B parity=odd"), QStringLiteral("serial /dev/A stopBits=3"),
             QStringLiteral("tcpClient 127.0.0.1:9")});
        row("device after --", "--serial /dev/B -b 300 -- /dev/-odd",
            {QStringLiteral("serial /dev/B baud=300"), QStringLiteral("serial /dev/-odd")});
        // Eight channels are the largest number accepted; the "nine channels" row of
        // refusesBadArguments checks the other side of that limit.
        row("eight", "--udp 0 --udp 0 --udp 0 --udp 0 --udp 0 --udp 0 --udp 0 --udp 0", QStringList(8, u"udp 0"_qs));
    }

    void readsChannelsInOrder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, channels);
        const CommandLine read = CommandLine::parse(withProgram(arguments));
        QCOMPARE(read.error, QString());
        QStringList given;
        for (const ChannelRequest &channel : read.request.channels)
            given.append(summary(channel));
        QCOMPARE(given, channels);
    }

    // The folder need not exist beforehand: programOpensTheChannelAtStart names one that it has
    // not made. A path that exists but is not a folder is refused, as with /dev/null.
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
        // Holds a fragment of the message and not the whole text, since both checks use
        // contains(). The wording can grow around it without breaking a row.
        QTest::addColumn<QString>("message");
        const auto row = [](const char *name, const QStringList &arguments, const char *message) {
            QTest::newRow(name) << arguments << QString::fromLatin1(message);
        };
        row("unknown option", {QStringLiteral("--tcpp=1")}, "Unknown option 'tcpp'");
        row("value missing", {QStringLiteral("--tcp")}, "Missing value after '--tcp'");
        row("positional", {QStringLiteral("extra")}, "Unexpected argument: extra");
        row("nine channels", QStringList(9, QStringLiteral("--udp=0")), "At most 8 channels, one session each; 9 were given.");
        // The option is given once as -b and once as --baud, and still counts as the same setting
        // twice. Messages name the long form whichever was typed, which the -p and -f rows rely on
        // too.
        row("a setting twice for one port",
            {QStringLiteral("--serial=/dev/ttyUSB0"), QStringLiteral("-b"), QStringLiteral("9600"), QStringLiteral("--baud=115200")},
            "--baud is given more than once for the same serial port.");
        row("a setting twice for every port", {QStringLiteral("-p"), QStringLiteral("odd"), QStringLiteral("-p"), QStringLiteral("even"),
                                               QStringLiteral("/dev/ttyUSB0")},
            "--parity is given more than once for the same serial port.");
        row("a serial setting after tcp",
            {QStringLiteral("--serial=/dev/ttyUSB0"), QStringLiteral("--tcp=127.0.0.1:1"), QStringLiteral("-b"), QStringLiteral("9600")},
            "--baud follows --tcp, which is not a serial port");
        // The limit for --run is one channel, counted over all ways of giving one: here a UDP
        // channel and a plain device make 2.
        row("run on two channels", {QStringLiteral("--run=check"), QStringLiteral("--udp=0"), QStringLiteral("/dev/ttyUSB0")},
            "--run runs on one channel; 2 were given.");
        row("baud alone", {QStringLiteral("--baud=9600")}, "--baud applies to a serial port (DEVICE or --serial) only");
        row("-p alone", {QStringLiteral("-p"), QStringLiteral("even")}, "--parity applies to a serial port");
        row("flow with tcp", {QStringLiteral("--flow=hard"), QStringLiteral("--tcp=127.0.0.1:1")},
            "--flow applies to a serial port");
        // Only one device may be given without an option; further serial ports need --serial. The
        // message names the second path, which is the one that does not fit.
        row("two devices", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")},
            "Unexpected argument: /dev/ttyUSB1");
        // A setting belongs to the channel just before it, even when a serial port came earlier.
        // Here that channel is UDP, so the option is refused instead of reaching back to
        // /dev/ttyUSB0.
        row("a serial setting after a device's udp", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("--udp=0"), QStringLiteral("-fhard")},
            "--flow follows --udp, which is not a serial port");
        row("data bits 9", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("-d"), QStringLiteral("9")},
            "--databits needs 5, 6, 7 or 8, not '9'");
        row("stop bits 3", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("--stopbits=3")},
            "--stopbits needs 1, 1.5 or 2, not '3'");
        row("parity letter", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("-p"), QStringLiteral("e")},
            "--parity needs none, odd, even, mark or space, not 'e'");
        // The command line has its own words, "hard" and "soft", and config.xml has rtscts and
        // xonxoff. The stored names are not accepted here, so the two sets must not be merged by
        // accident.
        row("flow by its stored name", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("-f"), QStringLiteral("rtscts")},
            "--flow needs none, hard or soft, not 'rtscts'");
        // A separate value that starts with a dash is read as the next option, so "-9600" is
        // reported as a missing value and never reaches the number check.
        row("baud negative", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("-b"), QStringLiteral("-9600")},
            "Missing value after '-b'");
        // Taking "--udp" as the folder's name would silently drop the channel the user asked for.
        // The two rows after this one guard the same rule for short options and for the end of the
        // line.
        row("value swallows an option", {QStringLiteral("--config-dir"), QStringLiteral("--udp"), QStringLiteral("0")},
            "Missing value after '--config-dir'");
        row("short value swallows an option", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("-b"), QStringLiteral("-d"),
                                               QStringLiteral("8")},
            "Missing value after '-b'");
        row("value missing at the end", {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("--parity")},
            "Missing value after '--parity'");
        row("log file is a folder", {QStringLiteral("--log-file=/tmp")}, "--log-file needs a file in a folder that exists: /tmp");
        // The folder is checked while parsing, so a mistyped path ends the program before any
        // window opens. A folder that disappears later is another case, covered by
        // logFileThatFailsIsGivenUp.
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
        // The range ends at 65535, the largest 16-bit port, so 65536 is the first number refused.
        // It must not wrap round to 0.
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
        // Parsing is checked in this process first, which is quick and shows the text at fault.
        // The rest of the test then proves that the built program reports the same message and
        // ends with it.
        QVERIFY2(CommandLine::parse(withProgram(arguments)).error.contains(message),
                 qPrintable(CommandLine::parse(withProgram(arguments)).error));

        ScratchHome home;
        Program program(arguments, home.path());
        QVERIFY(program.process.waitForFinished(30000));
        // The exit code means something only after a normal exit, so a crash is ruled out before
        // the code is compared.
        QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process.exitCode(), CommandLine::usageError);
        const QString error = QString::fromLocal8Bit(program.process.readAllStandardError());
        QVERIFY2(error.contains(message), qPrintable(error));
        // Errors go to standard error alone, so a script that reads the program's output never
        // takes a message for data.
        QVERIFY(program.process.readAllStandardOutput().isEmpty());
    }

    void printsHelpAndVersion()
    {
        ScratchHome home;
        Program version({QStringLiteral("--version")}, home.path());
        QVERIFY(version.process.waitForFinished(30000));
        QCOMPARE(version.process.exitCode(), 0);
        // The output ends in a line break, which trimmed() removes. The version comes from a build
        // macro joined to the literal, so this test needs no change when the version does.
        QCOMPARE(version.process.readAllStandardOutput().trimmed(), QByteArray("Quorvix " QUORVIX_VERSION));

        Program help({QStringLiteral("--help")}, home.path());
        QVERIFY(help.process.waitForFinished(30000));
        QCOMPARE(help.process.exitCode(), 0);
        const QString text = QString::fromLocal8Bit(help.process.readAllStandardOutput());
        QVERIFY2(text.startsWith(QStringLiteral("Usage: quorvix [options] [DEVICE]\n")), qPrintable(text));
        // Each entry is the option as the help prints it, with its short form and the name of its
        // value. Renaming a value, say <DIR>, fails here as surely as removing the option.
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
        // With no platform chosen and no display to connect to, building a GUI application would
        // abort. The help must therefore be printed without one, and the exit checks below would
        // catch a start that tries.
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
        // --version makes the program end by itself once the line has been accepted. If one of
        // Qt's options were unknown to the parser, the run would end with a usage error and print
        // no version.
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
        // Covers the values whose stored form differs from the typed one: 1.5 stop bits become 3
        // and "soft" becomes xonxoff. Whole numbers of stop bits stay as they are, as the 2 in the
        // row above shows.
        QTest::newRow("long options") << QStringList{QStringLiteral("--serial=/dev/ttyUSB0"),
                                                     QStringLiteral("--baud=57600"), QStringLiteral("--databits=5"),
                                                     QStringLiteral("--stopbits=1.5"), QStringLiteral("--parity=space"),
                                                     QStringLiteral("--flow=soft")}
                                      << 57600 << 5 << 3 << QStringLiteral("space") << QStringLiteral("xonxoff");
        // A short option may carry its value without a space, so "-b115200" is option b with value
        // 115200 and "-d8" is option d with value 8.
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
        // A copy taken before the request is applied; it is what the file must still yield at the
        // end.
        const SerialParams stored = state.settings.serial;
        applyStartRequest(state, read.request);
        QCOMPARE(state.settings.serialChoice.selectedPort, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(state.settings.serial.baud, baud);
        QCOMPARE(state.settings.serial.dataBits, dataBits);
        QCOMPARE(state.settings.serial.stopBits, stopBits);
        QCOMPARE(state.settings.serial.parity, parity);
        QCOMPARE(state.settings.serial.flow, flow);
        // Applying the request must not count as a change, or auto-save would write the command
        // line's values to the file.
        QVERIFY(!state.dirty);
        // Marks the state changed and saves it although no setting was touched by hand. A second
        // AppState then loads the file afresh, so the comparison covers what was written and not
        // what is still in memory.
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
            // The stored values are the opposite of what the options ask for, so each later check
            // can fail. The block ends before the next AppState is built, which then starts from
            // the file.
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
        // --hex also turns off the mixed view, although only hexView was named: the stored
        // mixedView is true, and it must be false for this run.
        QVERIFY(!state.settings.receive.mixedView);
        QVERIFY(state.settings.receive.showTimestamp);
        QVERIFY(!state.dirty);
        // An unrelated setting changes so that there is a real reason to save. The file must take
        // this save and still show the three stored view values: 0, 1 and 0.
        state.settings.app.maxLines = 5000;
        state.touch();
        state.saveConfig();
        const QByteArray saved = home.readConfig();
        QVERIFY2(saved.contains("hexView=\"0\"") && saved.contains("mixedView=\"1\"")
                     && saved.contains("showTimestamp=\"0\""),
                 saved.constData());
    }

    // ... in every session of the window, config.xml's further sessions too,
    // and the file stays as it was.
    void setsTheReceiveViewInEverySession()
    {
        ScratchHome home;
        {
            Workspace stored;
            // A workspace starts with one session, so two more make the three expected below.
            // Saving through the first session writes the further ones too, and the check for
            // "furtherSession" confirms that before the real test begins.
            stored.add();
            stored.add();
            stored.session(0).saveConfig();
        }
        const QByteArray before = home.readConfig();
        QVERIFY(before.contains("furtherSession"));
        const CommandLine read = CommandLine::parse(withProgram({QStringLiteral("--hex")}));
        QCOMPARE(read.error, QString());
        Workspace workspace;
        // The result is an optional message: std::nullopt means that the request was applied, and
        // a text says why it was refused.
        QCOMPARE(applyStartRequest(workspace, read.request), std::nullopt);
        QCOMPARE(workspace.count(), 3);
        for (int i = 0; i < workspace.count(); ++i) {
            QVERIFY(workspace.session(i).settings.receive.hexView);
            QVERIFY(!workspace.session(i).dirty);
        }
        // Waits for twice the auto-save delay, long enough for a save started by mistake to
        // happen. Comparing the file straight away would pass even if such a save were pending.
        QTest::qWait(AppState::autoSaveDelayMs * 2);
        QCOMPARE(home.readConfig(), before);
    }

    // --log-file: every line of the run goes to that file, after what it held;
    // the stored log-to-file setting is left alone.
    void writesTheLogFileForThisRun()
    {
        ScratchHome home;
        const QString path = home.path() + QStringLiteral("/run.log");
        {
            // The inner block closes the file, so the earlier text is on disk before the run opens
            // it. If the run truncated the file instead of adding to it, the startsWith check
            // would fail.
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier run\n");
        }
        const CommandLine read = CommandLine::parse(
            withProgram({QStringLiteral("--log-file"), path, QStringLiteral("--udp"), QStringLiteral("0")}));
        QCOMPARE(read.error, QString());
        Workspace workspace;
        QCOMPARE(applyStartRequest(workspace, read.request), std::nullopt);
        // Applying only sets things up; this call starts the channel. Opening finishes later, so
        // the test waits for connected before it reads the log.
        openRequestedChannels(workspace, read.request);
        AppState &state = workspace.session(0);
        QTRY_VERIFY_WITH_TIMEOUT(state.connected, 10000);
        state.addSys(QStringLiteral("marker line"));
        // Lines may still be held in memory, and the test reads the file through a second QFile,
        // so they have to be written out first.
        state.logFile.flush();
        QFile log(path);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY2(text.startsWith(QStringLiteral("earlier run\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("marker line")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("UDP")), qPrintable(text));
        QVERIFY(!state.settings.app.logToFile);
        QVERIFY(!state.dirty);
        // The usual log folder must not appear, since the file given replaces it for the run and
        // the stored setting stays off.
        QVERIFY(!QDir(home.path() + QStringLiteral("/logs")).exists());
    }

    // With several channels each session writes a file of its own: the one
    // given with the session's name before the extension, a number after a
    // name that came before.
    void eachSessionLogsToAFileOfItsOwn()
    {
        ScratchHome home;
        const QString path = home.path() + QStringLiteral("/run.log");
        const CommandLine read = CommandLine::parse(withProgram(
            {QStringLiteral("--log-file"), path, QStringLiteral("--udp"), QStringLiteral("0"), QStringLiteral("--udp"),
             QStringLiteral("0,127.0.0.1:9")}));
        QCOMPARE(read.error, QString());
        Workspace workspace;
        QCOMPARE(applyStartRequest(workspace, read.request), std::nullopt);
        QCOMPARE(workspace.count(), 2);
        // The channels are not opened here. File names are settled when the request is applied,
        // and one marker line for each session is enough to see which file it reaches.
        for (int i = 0; i < workspace.count(); ++i)
            workspace.session(i).addSys(QStringLiteral("marker of session %1").arg(i));
        // Both channels have local port 0 and so share the name "UDP _0"; the target of the second
        // plays no part. The first keeps the plain name and the second gets "-2".
        const QStringList files{home.path() + QStringLiteral("/run-UDP _0.log"), home.path() + QStringLiteral("/run-UDP _0-2.log")};
        for (int i = 0; i < workspace.count(); ++i) {
            AppState &state = workspace.session(i);
            QCOMPARE(state.logFile.fixedFile(), files.at(i));
            state.logFile.flush();
            QFile log(files.at(i));
            QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(files.at(i)));
            const QString text = QString::fromUtf8(log.readAll());
            QVERIFY2(text.contains(QStringLiteral("marker of session %1").arg(i)), qPrintable(text));
            // 1 - i is the other of the two sessions: 1 for session 0, and 0 for session 1. Adding
            // a third channel would need another way to name the others.
            QVERIFY2(!text.contains(QStringLiteral("marker of session %1").arg(1 - i)), qPrintable(text));
        }
        QVERIFY(!QFile::exists(path));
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
        // The folder has to exist while parsing, or the option would be refused there. Removing it
        // afterwards makes the first write fail, which is the case wanted.
        QVERIFY(QDir(folder).removeRecursively());
        AppState state;
        applyStartRequest(state, read.request);
        state.addSys(QStringLiteral("first"));
        // The second line is what shows that the file was given up. If the session tried again, a
        // second failure message would be logged and the count would be 2.
        state.addSys(QStringLiteral("second"));
        int failures = 0;
        // Counts the log lines that begin with the write failure message. A line's text is
        // optional, so one without text is read as empty and not counted.
        for (const LogLine &line : state.logs)
            failures += line.text.value_or(QString()).startsWith(QStringLiteral("日志文件写入失败：")) ? 1 : 0;
        QCOMPARE(failures, 1);
        // An empty fixed file means that the session no longer holds the path from the command
        // line.
        QCOMPARE(state.logFile.fixedFile(), QString());
        QVERIFY(!state.dirty);
    }

    // A port the system chose is said in the log, and it is the one bound.
    void udpOnAnyPortSaysWhichOne()
    {
        ScratchHome home;
        const CommandLine read = CommandLine::parse(withProgram({QStringLiteral("--udp"), QStringLiteral("0")}));
        QCOMPARE(read.error, QString());
        Workspace workspace;
        QCOMPARE(applyStartRequest(workspace, read.request), std::nullopt);
        openRequestedChannels(workspace, read.request);
        AppState &state = workspace.session(0);
        QTRY_VERIFY_WITH_TIMEOUT(state.connected, 10000);
        // The link knows the port it is really bound to, whereas the request only said 0. The cast
        // relies on the session being connected over UDP, which the wait above has established.
        const quint16 bound = qobject_cast<UdpLink *>(state.link())->boundPort();
        QVERIFY(bound != 0);
        const QString said = QStringLiteral("UDP 本地端口 %1（系统分配）").arg(bound);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(state.logs.begin(), state.logs.end(),
                                             [&said](const LogLine &line) { return line.text == said; }),
                                 10000);
        // Sending to the announced port proves that it is the one in use and not just a number in
        // the log. "hello" is 5 bytes, so exactly 5 must arrive.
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
        // Each column is as wide as its longest entry plus two spaces. /dev/ttyACM10 has 13
        // characters, so descriptions start at column 15, counting from 0. A missing description
        // is filled with spaces to keep the last column in line, while a row without an ID ends
        // with no trailing spaces. Ports keep the order given.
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
        // Which ports exist depends on the machine, so both outcomes are allowed. Finding none is
        // not an error: the exit code is 0 either way, and standard output stays empty for
        // scripts.
        if (out.isEmpty()) {
            // Only the end of standard error is compared, because Qt may print warnings of its own
            // before the message.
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
            // Port 0 lets the system pick a free number. The probe closes at the end of the block,
            // which releases the port for the program to listen on.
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
                    // A failed attempt leaves the socket in an unfinished state, so each round
                    // resets it before connecting again. The wait also stops when the program has
                    // ended, so a failed start is reported at once with its error text and not
                    // after a minute.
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
        Workspace workspace;
        AppState &state = workspace.session(0);
        // Stands in for the machine's real interfaces. The list offers only eth0 and lacks ::1, so
        // a refresh that picked an address from it would replace the one given. It is set before
        // the request is applied so that the first refresh uses it.
        state.interfaceProbe = [] { return QList<NetIface>{{QStringLiteral("eth0"), QStringLiteral("192.0.2.2")}}; };
        QCOMPARE(applyStartRequest(workspace, read.request), std::nullopt);
        openRequestedChannels(workspace, read.request);
        // Waits for the network refresh as well as the connection. Without netLoaded, the address
        // could be checked before the refresh had its chance to change it.
        QTRY_VERIFY_WITH_TIMEOUT(state.connected && state.netLoaded, 10000);
        QCOMPARE(state.settings.network.serverBind, QStringLiteral("::1"));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHostIPv6, port);
        QVERIFY(client.waitForConnected(10000));
        // The IPv4 loopback must not answer on the same port. This shows that the server listens
        // on ::1 alone and not on every address.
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
        // Differs from the folder in QUORVIX_HOME, so the test can tell a file written to the
        // wrong place from none written at all. Both places are checked at the end.
        const QString configDir = home.path() + QStringLiteral("/settings");
        Program program({QStringLiteral("--config-dir"), configDir, QStringLiteral("--tcp"),
                         QStringLiteral("127.0.0.1:%1").arg(listener.serverPort())},
                        home.path());
        // The wait ends on a connection or on the program's end, and the next check tells which it
        // was. QTRY keeps the event loop running, which the listener needs to notice the
        // connection.
        QTRY_VERIFY_WITH_TIMEOUT(listener.hasPendingConnections() || program.process.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(listener.hasPendingConnections(), program.process.readAllStandardError().constData());

        // Nothing was changed by hand, so nothing was saved, here or in QUORVIX_HOME.
        QTest::qWait(AppState::autoSaveDelayMs * 2);
        QVERIFY(!QFile::exists(configDir + QStringLiteral("/config.xml")));
        QVERIFY(!QFile::exists(home.configPath()));
    }

    // The first channel opens in the first session, each further one in a
    // session of its own that config.xml does not keep.
    void severalChannelsOpenInSessionsOfTheirOwn()
    {
        ScratchHome home;
        quint16 port = 0;
        {
            QTcpServer probe; // a port that was free a moment ago
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        const CommandLine read = CommandLine::parse(withProgram(
            {QStringLiteral("--udp"), QStringLiteral("0"), QStringLiteral("--tcp-server"), QStringLiteral("127.0.0.1:%1").arg(port),
             QStringLiteral("--hex")}));
        QCOMPARE(read.error, QString());
        Workspace workspace;
        QCOMPARE(applyStartRequest(workspace, read.request), std::nullopt);
        openRequestedChannels(workspace, read.request);
        QCOMPARE(workspace.count(), 2);
        // The added session does not take the front: the first one stays current.
        QCOMPARE(workspace.current(), 0);
        AppState &udp = workspace.session(0);
        AppState &server = workspace.session(1);
        // Only the first session is kept. The one made for the second channel belongs to this run
        // and must be left out of config.xml, even when something else causes a save.
        QVERIFY(workspace.isKept(0) && !workspace.isKept(1));
        QTRY_VERIFY_WITH_TIMEOUT(udp.connected && server.connected, 10000);
        QCOMPARE(udp.settings.channel, ChannelKind::udp);
        QCOMPARE(server.settings.channel, ChannelKind::tcpServer);
        QVERIFY(udp.settings.receive.hexView && server.settings.receive.hexView);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(10000));

        // Nothing was changed by hand, so nothing is saved.
        QTest::qWait(AppState::autoSaveDelayMs * 2);
        QVERIFY(!QFile::exists(home.configPath()));
        // A change by hand saves the first session alone, as stored.
        server.settings.app.maxLines = 50000;
        server.touch();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.configPath()), 5000);
        const QByteArray saved = home.readConfig();
        // The new maxLines is written next to the stored channel and view: "serial" although UDP
        // is open, and hexView 0 although --hex is on. No furtherSession appears, as the second
        // session is not kept.
        QVERIFY2(saved.contains("maxLines=\"50000\"") && saved.contains("channel=\"serial\"")
                     && saved.contains("hexView=\"0\"") && !saved.contains("furtherSession"),
                 saved.constData());
    }

    // A further session starts from the stored settings: a setting given for
    // one port is not another's.
    void eachPortHasItsOwnSettings()
    {
        ScratchHome home;
        // Neither path exists, which does not matter here: the request is only applied and no port
        // is opened.
        const QString first = home.path() + QStringLiteral("/ttyA");
        const QString second = home.path() + QStringLiteral("/ttyB");
        const CommandLine read = CommandLine::parse(
            withProgram({QStringLiteral("--serial"), first, QStringLiteral("-b"), QStringLiteral("9600"),
                         QStringLiteral("-p"), QStringLiteral("even"), QStringLiteral("--serial"), second}));
        QCOMPARE(read.error, QString());
        Workspace workspace;
        const SerialParams stored = workspace.session(0).settings.serial;
        QCOMPARE(applyStartRequest(workspace, read.request), std::nullopt);
        QCOMPARE(workspace.count(), 2);
        const Settings &a = workspace.session(0).settings;
        const Settings &b = workspace.session(1).settings;
        QCOMPARE(a.serialChoice.selectedPort, first);
        QCOMPARE(a.serial.baud, 9600);
        QCOMPARE(a.serial.parity, QStringLiteral("even"));
        QCOMPARE(b.serialChoice.selectedPort, second);
        // The second port shows the stored baud rate, not the 9600 given after the first. This
        // would fail if the new session were copied from the first after its settings had been
        // applied.
        QCOMPARE(b.serial.baud, stored.baud);
        QCOMPARE(b.serial.parity, stored.parity);
    }

    // The sessions config.xml keeps and those the command line adds must fit
    // in one window; when they do not, nothing starts.
    void sessionsBeyondTheWindowAreRefused()
    {
        ScratchHome home;
        {
            Workspace full;
            // add() reports failure once the window is full, so the empty loop stops at the limit
            // whatever it is. The save after it leaves config.xml with the full number of
            // sessions.
            while (full.add()) {
            }
            full.session(0).saveConfig();
        }
        const QStringList arguments{QStringLiteral("--udp"), QStringLiteral("0"), QStringLiteral("--udp"), QStringLiteral("0")};
        const CommandLine read = CommandLine::parse(withProgram(arguments));
        QCOMPARE(read.error, QString());
        // The first channel reuses the first session, so two channels ask for only one more: 8 + 1
        // = 9, which is over 8. One channel alone would still fit.
        const QString message =
            QStringLiteral("A window holds at most 8 sessions: config.xml keeps 8 and the command line asks for 1 more.");
        {
            Workspace workspace;
            QCOMPARE(applyStartRequest(workspace, read.request), message);
            // A refusal must leave everything as it was. There are still 8 sessions and the first
            // is still serial, so the first UDP channel was not applied before the shortage was
            // noticed.
            QCOMPARE(workspace.count(), Workspace::maxSessions);
            QCOMPARE(workspace.session(0).settings.channel, ChannelKind::serial);
        }
        // Uses the same scratch folder, so the program loads the eight sessions saved above and
        // must end with the same message.
        Program program(arguments, home.path());
        QVERIFY(program.process.waitForFinished(30000));
        QCOMPARE(program.process.exitCode(), CommandLine::usageError);
        const QString error = QString::fromLocal8Bit(program.process.readAllStandardError());
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    // The real program opens a session for each channel given.
    void programOpensEachChannel()
    {
        QTcpServer first;
        QTcpServer second;
        QVERIFY(first.listen(QHostAddress::LocalHost, 0) && second.listen(QHostAddress::LocalHost, 0));
        ScratchHome home;
        Program program({QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:%1").arg(first.serverPort()),
                         QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:%1").arg(second.serverPort())},
                        home.path());
        // Both connections must arrive, because one alone could come from a program that opens
        // only its first or its last channel. If the program ends early, the wait stops and its
        // error text is shown.
        QTRY_VERIFY_WITH_TIMEOUT((first.hasPendingConnections() && second.hasPendingConnections())
                                     || program.process.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(first.hasPendingConnections() && second.hasPendingConnections(),
                 program.process.readAllStandardError().constData());
    }

    // Each kind of channel takes its settings from the request and is opened
    // (at start nothing is open yet, so each case closes what it opened).
    void opensEachKindOfChannel()
    {
        ScratchHome home;
        AppState state;
        // Applies a request with one channel and then toggles the connection, as a click would.
        // toggleConnection() opens only when nothing is open; otherwise it closes, so each case
        // has to begin with the session closed.
        const auto open = [&state](const ChannelRequest &channel) {
            StartRequest request;
            request.channels = {channel};
            applyStartRequest(state, request);
            state.toggleConnection();
        };
        ChannelRequest udp;
        udp.kind = ChannelKind::udp;
        udp.udpLocalPort = 0;
        udp.host = QStringLiteral("127.0.0.1");
        udp.port = 9;
        open(udp);
        QCOMPARE(state.settings.channel, ChannelKind::udp);
        // The local port is kept as text and the target port as a number, hence the different
        // forms in these comparisons.
        QCOMPARE(state.settings.network.udpLocalPort, QStringLiteral("0"));
        QCOMPARE(state.settings.network.udpHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(state.settings.network.udpPort, 9);
        QTRY_VERIFY_WITH_TIMEOUT(state.connected, 10000);
        state.toggleConnection();
        // Closing finishes later, so this waits until the link is gone too. Moving on too early
        // would let the next toggle meet the old channel.
        QTRY_VERIFY_WITH_TIMEOUT(!state.connected && !state.link(), 10000);

        ChannelRequest server;
        server.kind = ChannelKind::tcpServer;
        server.host = QStringLiteral("127.0.0.1");
        {
            QTcpServer probe; // a port that was free a moment ago
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            // A server needs a definite port from 1 to 65535, so one is borrowed from a probe that
            // closes before the server opens.
            server.port = probe.serverPort();
        }
        open(server);
        QCOMPARE(state.settings.channel, ChannelKind::tcpServer);
        QCOMPARE(state.settings.network.serverBind, QStringLiteral("127.0.0.1"));
        QCOMPARE(state.settings.network.serverPort, server.port);
        QTRY_VERIFY_WITH_TIMEOUT(state.connected, 10000);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port);
        QVERIFY(client.waitForConnected(10000));
        state.toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!state.connected && !state.link(), 10000);

        ChannelRequest serial;
        serial.kind = ChannelKind::serial;
        // A name inside the scratch folder that nothing creates, so the open fails on every
        // machine without touching a real device.
        serial.serialPort = home.path() + QStringLiteral("/no-such-port");
        serial.serial.baud = 57600;
        open(serial);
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
            // The stored host and port both differ from the listener's, so the file shows at a
            // glance which pair was written.
            stored.settings.network.host = QStringLiteral("127.0.0.9");
            stored.settings.network.port = 4001;
            stored.saveConfig();
        }
        Workspace workspace;
        AppState &state = workspace.session(0);
        ChannelRequest channel;
        channel.kind = ChannelKind::tcpClient;
        channel.host = QStringLiteral("127.0.0.1");
        channel.port = listener.serverPort();
        StartRequest request;
        request.channels = {channel};
        QCOMPARE(applyStartRequest(workspace, request), std::nullopt);
        openRequestedChannels(workspace, request);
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
        // Saving must not put the stored values back into the running session: it still uses the
        // command line's host and channel after the file was written.
        QCOMPARE(state.settings.network.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(state.settings.channel, ChannelKind::tcpClient);

        // The user sets the host: from now on it is theirs and saved.
        state.settings.network.host = QStringLiteral("127.0.0.5");
        // Settings are judged one by one. The host now differs from the one the command line gave,
        // so it is saved. The port still has the command line's value, so the file keeps 4001.
        state.touch();
        state.saveConfig();
        saved = home.readConfig();
        QVERIFY(saved.contains("host=\"127.0.0.5\""));
        QVERIFY(saved.contains("port=\"4001\""));
    }
};

// Builds the application object before any test runs. The sockets, timers and QTRY waits above
// depend on its event handling.
QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
