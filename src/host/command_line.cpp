#include "host/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <limits>
#include <utility>

namespace {

constexpr int maxPort = 65535;

struct Endpoint {
    QString host;
    int port = 0;
};

// One accepted spelling and the stored value it stands for.
using Choice = std::pair<QStringView, QStringView>;

std::optional<int> number(const QString &text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<QString> choice(const QString &text, std::initializer_list<Choice> choices)
{
    for (const auto &[spelling, value] : choices) {
        if (text == spelling)
            return value.toString();
    }
    return std::nullopt;
}

// "HOST:PORT", "[IPv6]:PORT"; with `hostOptional` also a bare "PORT".
std::optional<Endpoint> endpoint(const QString &text, bool hostOptional)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon < 0) {
        const auto port = number(text, 1, maxPort);
        if (!hostOptional || !port)
            return std::nullopt;
        return Endpoint{{}, *port};
    }
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.sliced(1, host.size() - 2);
    const auto port = number(text.sliced(colon + 1), 1, maxPort);
    if (host.isEmpty() || host.contains(u'[') || !port)
        return std::nullopt;
    return Endpoint{host, *port};
}

QString portRange()
{
    return QStringLiteral("a port is a number from 1 to %1").arg(maxPort);
}

QString optionName(const QCommandLineOption &option)
{
    return QStringLiteral("--") + option.names().constLast();
}

struct Options {
    QCommandLineOption configDir{QStringLiteral("config-dir"),
                                 QStringLiteral("Keep config.xml in DIR (as QUORVIX_HOME does)."), QStringLiteral("DIR")};
    QCommandLineOption list{{QStringLiteral("l"), QStringLiteral("list")},
                            QStringLiteral("Print the serial ports (path, description, USB ids) and end.")};
    QCommandLineOption serial{QStringLiteral("serial"), QStringLiteral("Open the serial port at PATH (as DEVICE does)."),
                              QStringLiteral("PATH")};
    QCommandLineOption baud{{QStringLiteral("b"), QStringLiteral("baud")},
                            QStringLiteral("Serial port: the baud rate."), QStringLiteral("N")};
    QCommandLineOption dataBits{{QStringLiteral("d"), QStringLiteral("databits")},
                                QStringLiteral("Serial port: data bits, 5, 6, 7 or 8."), QStringLiteral("BITS")};
    QCommandLineOption stopBits{{QStringLiteral("s"), QStringLiteral("stopbits")},
                                QStringLiteral("Serial port: stop bits, 1, 1.5 or 2."), QStringLiteral("BITS")};
    QCommandLineOption parity{{QStringLiteral("p"), QStringLiteral("parity")},
                              QStringLiteral("Serial port: parity, none, odd, even, mark or space."),
                              QStringLiteral("PARITY")};
    QCommandLineOption flow{{QStringLiteral("f"), QStringLiteral("flow")},
                            QStringLiteral("Serial port: flow control, none, hard (RTS/CTS) or soft (XON/XOFF)."),
                            QStringLiteral("FLOW")};
    QCommandLineOption tcp{QStringLiteral("tcp"), QStringLiteral("Connect to a TCP server."),
                           QStringLiteral("HOST:PORT")};
    QCommandLineOption tcpServer{QStringLiteral("tcp-server"),
                                 QStringLiteral("Listen for TCP clients, on every address (IPv4 and IPv6) unless "
                                                "one is given."),
                                 QStringLiteral("[ADDRESS:]PORT")};
    QCommandLineOption udp{QStringLiteral("udp"),
                           QStringLiteral("Bind UDP LOCALPORT (0: any free port, shown in the log) and send to "
                                          "HOST:PORT."),
                           QStringLiteral("LOCALPORT[,HOST:PORT]")};
    QCommandLineOption logFile{QStringLiteral("log-file"),
                               QStringLiteral("Append every line of the log to FILE during this run."),
                               QStringLiteral("FILE")};
    QCommandLineOption hex{QStringLiteral("hex"), QStringLiteral("Show received data as hex during this run.")};
    QCommandLineOption timestamps{QStringLiteral("timestamps"),
                                  QStringLiteral("Show the time of each line during this run.")};
    QCommandLineOption run{QStringLiteral("run"),
                           QStringLiteral("Run the sequence NAME on the channel given, with no window; print each "
                                          "step and a summary.\nExit status: 0 every expect passed, 1 a step "
                                          "failed, 2 bad arguments or the channel did not open."),
                           QStringLiteral("NAME")};

    QList<QCommandLineOption> all() const
    {
        return {configDir, list,      serial, baud,    dataBits, stopBits,   parity, flow,
                tcp,       tcpServer, udp,    logFile, hex,      timestamps, run};
    }
    QList<QCommandLineOption> serialSettings() const { return {baud, dataBits, stopBits, parity, flow}; }
};

void describe(QCommandLineParser &parser, const Options &options)
{
    parser.setApplicationDescription(
        QStringLiteral("Quorvix: send and receive bytes over a serial port, TCP, UDP or Bluetooth LE.\n"
                       "At most one channel (DEVICE, --serial, --tcp, --tcp-server, --udp); it opens once the\n"
                       "window is shown. The options' settings apply to this run and are saved to config.xml\n"
                       "only when changed in the window."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(options.all());
    parser.addPositionalArgument(QStringLiteral("DEVICE"),
                                 QStringLiteral("The serial port to open, by its path (/dev/ttyUSB0)."),
                                 QStringLiteral("[DEVICE]"));
}

// QCommandLineParser takes the next argument as an option's value even when it
// is another option ("--config-dir --udp 0" would name a folder "--udp").
QString missingValue(const QStringList &arguments, const Options &options)
{
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--")
            break;
        if (!argument.startsWith(u'-') || argument.contains(u'='))
            continue;
        const QString name = argument.startsWith(u"--") ? argument.sliced(2) : argument.sliced(1);
        for (const QCommandLineOption &option : options.all()) {
            if (!option.valueName().isEmpty() && option.names().contains(name)
                && arguments.at(i + 1).startsWith(u'-'))
                return QStringLiteral("Missing value after '%1'.").arg(argument);
        }
    }
    return {};
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    const Options options;
    describe(parser, options);

    CommandLine result;
    const auto fail = [&result](const QString &text) {
        result.error = text;
        return result;
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help-all"))) {
        result.fullHelp = true;
        return result;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.output = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
        return result;
    }
    if (const QString missing = missingValue(arguments, options); !missing.isEmpty())
        return fail(missing);
    if (parser.isSet(options.list)) {
        result.listPorts = true;
        return result;
    }
    const QStringList devices = parser.positionalArguments();
    if (devices.size() > 1)
        return fail(QStringLiteral("Unexpected argument: %1").arg(devices.at(1)));
    if (!devices.isEmpty() && !devices.first().contains(u'/'))
        return fail(QStringLiteral("Unexpected argument: %1 (a serial port is named by its path, as /dev/ttyUSB0)")
                        .arg(devices.first()));
    for (const QCommandLineOption &option : options.all()) {
        if (!option.valueName().isEmpty() && parser.values(option).size() > 1)
            return fail(QStringLiteral("%1 is given more than once.").arg(optionName(option)));
    }

    StartRequest &request = result.request;
    if (parser.isSet(options.configDir)) {
        request.configDir = parser.value(options.configDir);
        const QFileInfo folder(request.configDir);
        if (request.configDir.trimmed().isEmpty() || (folder.exists() && !folder.isDir()))
            return fail(QStringLiteral("--config-dir needs a folder: %1").arg(request.configDir));
    }
    if (parser.isSet(options.logFile)) {
        const QFileInfo file(parser.value(options.logFile));
        if (file.fileName().isEmpty() || file.isDir() || !file.absoluteDir().exists())
            return fail(QStringLiteral("--log-file needs a file in a folder that exists: %1")
                            .arg(parser.value(options.logFile)));
        request.logFile = file.absoluteFilePath();
    }
    request.hexView = parser.isSet(options.hex);
    request.timestamps = parser.isSet(options.timestamps);

    int channels = devices.size();
    for (const QCommandLineOption &option : {options.serial, options.tcp, options.tcpServer, options.udp})
        channels += parser.isSet(option) ? 1 : 0;
    if (channels > 1)
        return fail(QStringLiteral("Give at most one of --serial, --tcp, --tcp-server and --udp (a DEVICE counts "
                                   "as --serial)."));
    const bool serial = parser.isSet(options.serial) || !devices.isEmpty();
    for (const QCommandLineOption &option : options.serialSettings()) {
        if (parser.isSet(option) && !serial)
            return fail(QStringLiteral("%1 applies to a serial port (DEVICE or --serial) only.").arg(optionName(option)));
    }

    if (serial) {
        request.channel = ChannelKind::serial;
        request.serialPort = devices.isEmpty() ? parser.value(options.serial) : devices.first();
        if (request.serialPort.isEmpty())
            return fail(QStringLiteral("--serial needs the path of a serial port."));
        // A relative path names a file from here; the session opens absolute paths no scan lists.
        request.serialPort = QFileInfo(request.serialPort).absoluteFilePath();
        const auto setting = [&parser, &fail](const QCommandLineOption &option, auto read, const char *expected,
                                              auto &into) {
            if (!parser.isSet(option))
                return true;
            into = read(parser.value(option));
            if (into)
                return true;
            fail(QStringLiteral("%1 needs %2, not '%3'.")
                     .arg(optionName(option), QLatin1StringView(expected), parser.value(option)));
            return false;
        };
        const bool read =
            setting(options.baud, [](const QString &text) { return number(text, 1, std::numeric_limits<int>::max()); },
                    "a positive whole number", request.baud)
            && setting(options.dataBits, [](const QString &text) { return number(text, 5, 8); }, "5, 6, 7 or 8",
                       request.dataBits)
            && setting(options.stopBits,
                       [](const QString &text) -> std::optional<int> {
                           const auto value = choice(text, {{u"1", u"1"}, {u"2", u"2"}, {u"1.5", u"3"}});
                           return value ? std::optional(value->toInt()) : std::nullopt;
                       },
                       "1, 1.5 or 2", request.stopBits)
            && setting(options.parity,
                       [](const QString &text) {
                           return choice(text, {{u"none", u"none"}, {u"odd", u"odd"}, {u"even", u"even"},
                                                {u"mark", u"mark"}, {u"space", u"space"}});
                       },
                       "none, odd, even, mark or space", request.parity)
            && setting(options.flow,
                       [](const QString &text) {
                           return choice(text, {{u"none", u"none"}, {u"hard", u"rtscts"}, {u"soft", u"xonxoff"}});
                       },
                       "none, hard or soft", request.flow);
        if (!read)
            return result;
    } else if (parser.isSet(options.tcp)) {
        const auto peer = endpoint(parser.value(options.tcp), false);
        if (!peer)
            return fail(QStringLiteral("--tcp needs HOST:PORT, not '%1'; %2.").arg(parser.value(options.tcp), portRange()));
        request.channel = ChannelKind::tcpClient;
        request.host = peer->host;
        request.port = peer->port;
    } else if (parser.isSet(options.tcpServer)) {
        const auto local = endpoint(parser.value(options.tcpServer), true);
        if (!local)
            return fail(QStringLiteral("--tcp-server needs [ADDRESS:]PORT, not '%1'; %2.")
                            .arg(parser.value(options.tcpServer), portRange()));
        request.channel = ChannelKind::tcpServer;
        request.host = local->host;
        request.port = local->port;
    } else if (parser.isSet(options.udp)) {
        const QString value = parser.value(options.udp);
        const qsizetype comma = value.indexOf(u',');
        const auto localPort = number(value.left(comma), 0, maxPort);
        const auto target = comma < 0 ? std::optional<Endpoint>(Endpoint{}) : endpoint(value.sliced(comma + 1), false);
        if (!localPort || !target)
            return fail(QStringLiteral("--udp needs LOCALPORT[,HOST:PORT], not '%1'; a local port is a number from 0 "
                                       "to %2, %3.")
                            .arg(value)
                            .arg(maxPort)
                            .arg(portRange()));
        request.channel = ChannelKind::udp;
        request.udpLocalPort = *localPort;
        request.host = target->host;
        request.port = target->port;
    }
    if (parser.isSet(options.run)) {
        request.runSequence = parser.value(options.run);
        if (request.runSequence.isEmpty())
            return fail(QStringLiteral("--run needs the name of a sequence."));
        if (!request.channel)
            return fail(QStringLiteral("--run needs a channel: DEVICE, --serial, --tcp, --tcp-server or --udp."));
    }
    return result;
}

void CommandLine::showFullHelp()
{
    QCommandLineParser parser;
    const Options options;
    describe(parser, options);
    // Only process() prints Qt's options, and it ends the program after.
    parser.process({QCoreApplication::arguments().value(0), QStringLiteral("--help-all")});
    std::exit(0);
}
