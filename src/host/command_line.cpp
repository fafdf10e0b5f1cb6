#include "host/command_line.h"

#include "session/app_state.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <limits>

namespace {

constexpr int maxPort = 65535;

struct Endpoint {
    QString host;
    int port = 0;
};

std::optional<int> number(const QString &text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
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

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quorvix: send and receive bytes over a serial port, TCP, UDP or Bluetooth LE.\n"
                       "At most one channel option; the channel opens once the window is shown. Its settings\n"
                       "apply to this run and are saved to config.xml only when changed in the window."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption configDir(QStringLiteral("config-dir"),
                                       QStringLiteral("Keep config.xml in DIR (as QUORVIX_HOME does)."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Open the serial port at PATH."),
                                    QStringLiteral("PATH"));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Baud rate for --serial."),
                                  QStringLiteral("N"));
    const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Connect to a TCP server."),
                                 QStringLiteral("HOST:PORT"));
    const QCommandLineOption tcpServer(QStringLiteral("tcp-server"),
                                       QStringLiteral("Listen for TCP clients (on every address by default)."),
                                       QStringLiteral("[ADDRESS:]PORT"));
    const QCommandLineOption udp(QStringLiteral("udp"),
                                 QStringLiteral("Bind UDP LOCALPORT (0: any free port) and send to HOST:PORT."),
                                 QStringLiteral("LOCALPORT[,HOST:PORT]"));
    parser.addOptions({configDir, serial, baud, tcp, tcpServer, udp});

    CommandLine result;
    const auto fail = [&result](const QString &text) {
        result.error = text;
        return result;
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(helpOption)) {
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.output = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
        return result;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()));
    for (const QCommandLineOption &option : {configDir, serial, baud, tcp, tcpServer, udp}) {
        if (parser.values(option).size() > 1)
            return fail(QStringLiteral("--%1 is given more than once.").arg(option.names().first()));
    }

    StartRequest &request = result.request;
    if (parser.isSet(configDir)) {
        request.configDir = parser.value(configDir);
        const QFileInfo folder(request.configDir);
        if (request.configDir.trimmed().isEmpty() || (folder.exists() && !folder.isDir()))
            return fail(QStringLiteral("--config-dir needs a folder: %1").arg(request.configDir));
    }

    int channels = 0;
    for (const QCommandLineOption &option : {serial, tcp, tcpServer, udp})
        channels += parser.isSet(option) ? 1 : 0;
    if (channels > 1)
        return fail(QStringLiteral("Give at most one of --serial, --tcp, --tcp-server and --udp."));
    if (parser.isSet(baud) && !parser.isSet(serial))
        return fail(QStringLiteral("--baud applies to --serial only."));

    if (parser.isSet(serial)) {
        request.channel = ChannelKind::serial;
        request.serialPort = parser.value(serial);
        if (request.serialPort.isEmpty())
            return fail(QStringLiteral("--serial needs the path of a serial port."));
        if (parser.isSet(baud)) {
            request.baud = number(parser.value(baud), 1, std::numeric_limits<int>::max());
            if (!request.baud)
                return fail(QStringLiteral("--baud needs a positive whole number, not '%1'.").arg(parser.value(baud)));
        }
    } else if (parser.isSet(tcp)) {
        const auto peer = endpoint(parser.value(tcp), false);
        if (!peer)
            return fail(QStringLiteral("--tcp needs HOST:PORT, not '%1'; %2.").arg(parser.value(tcp), portRange()));
        request.channel = ChannelKind::tcpClient;
        request.host = peer->host;
        request.port = peer->port;
    } else if (parser.isSet(tcpServer)) {
        const auto local = endpoint(parser.value(tcpServer), true);
        if (!local)
            return fail(QStringLiteral("--tcp-server needs [ADDRESS:]PORT, not '%1'; %2.")
                            .arg(parser.value(tcpServer), portRange()));
        request.channel = ChannelKind::tcpServer;
        request.host = local->host;
        request.port = local->port;
    } else if (parser.isSet(udp)) {
        const QString value = parser.value(udp);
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
    return result;
}

void openRequestedChannel(AppState &state, const StartRequest &request)
{
    if (!request.channel)
        return;
    state.applyForThisRun([&request](AppState &session) {
        session.setChannel(*request.channel);
        switch (*request.channel) {
        case ChannelKind::serial:
            session.selectPort(request.serialPort);
            if (request.baud)
                session.settings.serial.baud = *request.baud;
            break;
        case ChannelKind::tcpClient:
            session.settings.network.host = request.host;
            session.settings.network.port = request.port;
            break;
        case ChannelKind::tcpServer:
            if (!request.host.isEmpty())
                session.settings.network.serverBind = request.host;
            session.settings.network.serverPort = request.port;
            break;
        case ChannelKind::udp:
            session.settings.network.udpLocalPort = QString::number(request.udpLocalPort);
            if (!request.host.isEmpty()) {
                session.settings.network.udpHost = request.host;
                session.settings.network.udpPort = request.port;
            }
            break;
        case ChannelKind::ble:
            break;
        }
    });
    state.toggleConnection();
}
