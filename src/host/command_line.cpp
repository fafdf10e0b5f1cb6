#include "host/command_line.h"

#include "session/workspace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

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
                               QStringLiteral("Append every line of the log to FILE during this run; with more "
                                              "than one channel, each session's to FILE with the session's name "
                                              "before the extension."),
                               QStringLiteral("FILE")};
    QCommandLineOption hex{QStringLiteral("hex"), QStringLiteral("Show received data as hex during this run.")};
    QCommandLineOption timestamps{QStringLiteral("timestamps"),
                                  QStringLiteral("Show the time of each line during this run.")};
    QCommandLineOption run{QStringLiteral("run"),
                           QStringLiteral("Run the sequence NAME on the channel given, with no window; print each "
                                          "step and a summary.\nExit status: 0 every expect passed, 1 a step "
                                          "failed, 2 bad arguments or the channel did not open."),
                           QStringLiteral("NAME")};

    QList<const QCommandLineOption *> each() const
    {
        return {&configDir, &list,      &serial, &baud,    &dataBits, &stopBits,   &parity, &flow,
                &tcp,       &tcpServer, &udp,    &logFile, &hex,      &timestamps, &run};
    }
    QList<QCommandLineOption> all() const
    {
        QList<QCommandLineOption> options;
        for (const QCommandLineOption *option : each())
            options.append(*option);
        return options;
    }
    // What names one thing for the whole run.
    QList<QCommandLineOption> once() const { return {configDir, logFile, run}; }
    bool isChannel(const QCommandLineOption *option) const
    {
        return option == &serial || option == &tcp || option == &tcpServer || option == &udp;
    }
    bool isSerialSetting(const QCommandLineOption *option) const
    {
        return option == &baud || option == &dataBits || option == &stopBits || option == &parity || option == &flow;
    }
    // The option one of whose names `name` is.
    const QCommandLineOption *named(const QString &name) const
    {
        for (const QCommandLineOption *option : each()) {
            if (option->names().contains(name))
                return option;
        }
        return nullptr;
    }
};

void describe(QCommandLineParser &parser, const Options &options)
{
    parser.setApplicationDescription(QStringLiteral(
        "Quorvix: send and receive bytes over a serial port, TCP, UDP or Bluetooth LE.\n"
        "Each channel given (DEVICE, --serial, --tcp, --tcp-server, --udp, each as often as\n"
        "wanted, %1 in all at most) opens in a session of its own once the window is shown.\n"
        "Serial settings (-b -d -s -p -f) apply to the serial port given just before them;\n"
        "given before every channel, to each serial port. The options' settings apply to\n"
        "this run and are saved to config.xml only when changed in the window.")
                                         .arg(Workspace::maxSessions));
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

// One option or the DEVICE, as given.
struct Given {
    const QCommandLineOption *option = nullptr; // none: the DEVICE
    QString value;
};

// The options and the DEVICE in the order they were given. Qt keeps the
// order of the options but not where a positional argument stood among them:
// the DEVICE stood after as many options as a parse of the arguments up to
// it finds.
QList<Given> inOrder(const QCommandLineParser &parser, const Options &options, const QStringList &arguments)
{
    QList<Given> given;
    QHash<const QCommandLineOption *, qsizetype> taken;
    for (const QString &name : parser.optionNames()) {
        if (const QCommandLineOption *option = options.named(name))
            given.append({option, parser.values(*option).value(taken[option]++)});
    }
    const QStringList devices = parser.positionalArguments();
    if (devices.isEmpty())
        return given;
    for (qsizetype end = 1; end <= arguments.size(); ++end) {
        QCommandLineParser prefix;
        describe(prefix, options);
        prefix.parse(arguments.first(end));
        if (!prefix.positionalArguments().isEmpty()) {
            given.insert(prefix.optionNames().size(), {nullptr, devices.first()});
            break;
        }
    }
    return given;
}

// Reads a channel option or the DEVICE; returns what is wrong with it.
QString readChannel(const Options &options, const Given &given, ChannelRequest &channel)
{
    const QString &value = given.value;
    if (!given.option || given.option == &options.serial) {
        if (value.isEmpty())
            return QStringLiteral("--serial needs the path of a serial port.");
        channel.kind = ChannelKind::serial;
        // A relative path names a file from here; the session opens absolute paths no scan lists.
        channel.serialPort = QFileInfo(value).absoluteFilePath();
    } else if (given.option == &options.tcp) {
        const auto peer = endpoint(value, false);
        if (!peer)
            return QStringLiteral("--tcp needs HOST:PORT, not '%1'; %2.").arg(value, portRange());
        channel.kind = ChannelKind::tcpClient;
        channel.host = peer->host;
        channel.port = peer->port;
    } else if (given.option == &options.tcpServer) {
        const auto local = endpoint(value, true);
        if (!local)
            return QStringLiteral("--tcp-server needs [ADDRESS:]PORT, not '%1'; %2.").arg(value, portRange());
        channel.kind = ChannelKind::tcpServer;
        channel.host = local->host;
        channel.port = local->port;
    } else {
        const qsizetype comma = value.indexOf(u',');
        const auto localPort = number(value.left(comma), 0, maxPort);
        const auto target = comma < 0 ? std::optional<Endpoint>(Endpoint{}) : endpoint(value.sliced(comma + 1), false);
        if (!localPort || !target)
            return QStringLiteral("--udp needs LOCALPORT[,HOST:PORT], not '%1'; a local port is a number from 0 to %2, "
                                  "%3.")
                .arg(value)
                .arg(maxPort)
                .arg(portRange());
        channel.kind = ChannelKind::udp;
        channel.udpLocalPort = *localPort;
        channel.host = target->host;
        channel.port = target->port;
    }
    return {};
}

// Reads a serial setting into `into`; returns what is wrong with it.
QString readSerialSetting(const Options &options, const Given &given, SerialRequest &into)
{
    const QString name = optionName(*given.option);
    const auto take = [&given, &name](auto &setting, auto read, const char *expected) {
        if (setting)
            return QStringLiteral("%1 is given more than once for the same serial port.").arg(name);
        setting = read;
        if (setting)
            return QString();
        return QStringLiteral("%1 needs %2, not '%3'.").arg(name, QLatin1StringView(expected), given.value);
    };
    const QString &text = given.value;
    if (given.option == &options.baud)
        return take(into.baud, number(text, 1, std::numeric_limits<int>::max()), "a positive whole number");
    if (given.option == &options.dataBits)
        return take(into.dataBits, number(text, 5, 8), "5, 6, 7 or 8");
    if (given.option == &options.stopBits) {
        const auto value = choice(text, {{u"1", u"1"}, {u"2", u"2"}, {u"1.5", u"3"}});
        return take(into.stopBits, value ? std::optional(value->toInt()) : std::nullopt, "1, 1.5 or 2");
    }
    if (given.option == &options.parity)
        return take(into.parity,
                    choice(text, {{u"none", u"none"}, {u"odd", u"odd"}, {u"even", u"even"}, {u"mark", u"mark"},
                                  {u"space", u"space"}}),
                    "none, odd, even, mark or space");
    return take(into.flow, choice(text, {{u"none", u"none"}, {u"hard", u"rtscts"}, {u"soft", u"xonxoff"}}),
                "none, hard or soft");
}

// Reads the channels in the order given, each serial port with the settings
// that follow it; settings given before every channel hold for each serial
// port that does not give its own. Returns what is wrong.
QString readChannels(const QList<Given> &given, const Options &options, QList<ChannelRequest> &channels)
{
    SerialRequest everyPort;
    const QCommandLineOption *settingBeforeAll = nullptr;
    QString lastChannel;
    for (const Given &item : given) {
        if (options.isSerialSetting(item.option)) {
            SerialRequest *into = &everyPort;
            if (channels.isEmpty()) {
                settingBeforeAll = settingBeforeAll ? settingBeforeAll : item.option;
            } else if (channels.last().kind == ChannelKind::serial) {
                into = &channels.last().serial;
            } else {
                return QStringLiteral("%1 follows %2, which is not a serial port: serial settings go after DEVICE or "
                                      "--serial PATH, or before every channel.")
                    .arg(optionName(*item.option), lastChannel);
            }
            if (const QString wrong = readSerialSetting(options, item, *into); !wrong.isEmpty())
                return wrong;
        } else if (!item.option || options.isChannel(item.option)) {
            ChannelRequest channel;
            if (const QString wrong = readChannel(options, item, channel); !wrong.isEmpty())
                return wrong;
            channels.append(channel);
            lastChannel = item.option ? optionName(*item.option) : QStringLiteral("DEVICE");
        }
    }
    const auto fill = [](auto &own, const auto &all) {
        if (!own)
            own = all;
    };
    bool anySerialPort = false;
    for (ChannelRequest &channel : channels) {
        if (channel.kind != ChannelKind::serial)
            continue;
        anySerialPort = true;
        fill(channel.serial.baud, everyPort.baud);
        fill(channel.serial.dataBits, everyPort.dataBits);
        fill(channel.serial.stopBits, everyPort.stopBits);
        fill(channel.serial.parity, everyPort.parity);
        fill(channel.serial.flow, everyPort.flow);
    }
    if (settingBeforeAll && !anySerialPort)
        return QStringLiteral("%1 applies to a serial port (DEVICE or --serial) only.").arg(optionName(*settingBeforeAll));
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
    for (const QCommandLineOption &option : options.once()) {
        if (parser.values(option).size() > 1)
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

    if (const QString wrong = readChannels(inOrder(parser, options, arguments), options, request.channels);
        !wrong.isEmpty())
        return fail(wrong);
    if (request.channels.size() > Workspace::maxSessions)
        return fail(QStringLiteral("At most %1 channels, one session each; %2 were given.")
                        .arg(Workspace::maxSessions)
                        .arg(request.channels.size()));
    if (parser.isSet(options.run)) {
        request.runSequence = parser.value(options.run);
        if (request.runSequence.isEmpty())
            return fail(QStringLiteral("--run needs the name of a sequence."));
        if (request.channels.isEmpty())
            return fail(QStringLiteral("--run needs a channel: DEVICE, --serial, --tcp, --tcp-server or --udp."));
        if (request.channels.size() > 1)
            return fail(QStringLiteral("--run runs on one channel; %1 were given.").arg(request.channels.size()));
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
