#include "host/start_request.h"

#include "host/command_line.h"
#include "session/app_state.h"
#include "session/workspace.h"

namespace {

void applyView(AppState &state, const StartRequest &request)
{
    if (!request.hexView && !request.timestamps)
        return;
    state.applyForThisRun([&request](AppState &session) {
        if (request.hexView) {
            session.settings.receive.hexView = true;
            session.settings.receive.mixedView = false;
        }
        if (request.timestamps)
            session.settings.receive.showTimestamp = true;
    });
}

void applyChannel(AppState &state, const ChannelRequest &channel)
{
    state.applyForThisRun([&channel](AppState &session) {
        session.setChannel(channel.kind);
        SerialParams &serial = session.settings.serial;
        Settings::Network &network = session.settings.network;
        switch (channel.kind) {
        case ChannelKind::serial:
            session.selectPort(channel.serialPort);
            serial.baud = channel.serial.baud.value_or(serial.baud);
            serial.dataBits = channel.serial.dataBits.value_or(serial.dataBits);
            serial.stopBits = channel.serial.stopBits.value_or(serial.stopBits);
            serial.parity = channel.serial.parity.value_or(serial.parity);
            serial.flow = channel.serial.flow.value_or(serial.flow);
            break;
        case ChannelKind::tcpClient:
            network.host = channel.host;
            network.port = channel.port;
            break;
        case ChannelKind::tcpServer:
            // No address given: every address, whatever the stored one was.
            network.serverBind = channel.host.isEmpty() ? QStringLiteral("0.0.0.0") : channel.host;
            network.serverPort = channel.port;
            break;
        case ChannelKind::udp:
            network.udpLocalPort = QString::number(channel.udpLocalPort);
            if (!channel.host.isEmpty()) {
                network.udpHost = channel.host;
                network.udpPort = channel.port;
            }
            break;
        case ChannelKind::ble:
            break;
        }
    });
}

// Each session its own file: the one given with the session's name in it,
// and a number after a name that came before.
void nameRunLogFiles(Workspace &workspace, const QList<AppState *> &sessions, const QString &path)
{
    QStringList taken;
    for (AppState *session : sessions) {
        const QString named = LogFileWriter::withName(path, workspace.name(workspace.indexOf(session)));
        QString file = named;
        for (int n = 2; taken.contains(file); ++n)
            file = LogFileWriter::withName(named, QString::number(n));
        taken.append(file);
        session->logFile.setFixedFile(file);
    }
}

} // namespace

std::optional<QString> applyStartRequest(Workspace &workspace, const StartRequest &request)
{
    const qsizetype further = std::max<qsizetype>(request.channels.size() - 1, 0);
    if (workspace.count() + further > Workspace::maxSessions)
        return QStringLiteral("A window holds at most %1 sessions: config.xml keeps %2 and the command line asks for %3 more.")
            .arg(Workspace::maxSessions)
            .arg(workspace.count())
            .arg(further);
    // All are added before any channel is set, so that each starts from the
    // first session's stored settings, not from another channel's.
    QList<AppState *> sessions;
    if (!request.channels.isEmpty())
        sessions.append(&workspace.session(0));
    for (qsizetype i = 0; i < further; ++i)
        sessions.append(workspace.addForThisRun());
    workspace.setCurrent(0);
    for (qsizetype i = 0; i < sessions.size(); ++i)
        applyChannel(*sessions[i], request.channels[i]);
    for (int i = 0; i < workspace.count(); ++i)
        applyView(workspace.session(i), request);
    if (request.logFile.isEmpty())
        return std::nullopt;
    if (sessions.size() > 1)
        nameRunLogFiles(workspace, sessions, request.logFile);
    else
        workspace.session(0).logFile.setFixedFile(request.logFile);
    return std::nullopt;
}

void openRequestedChannels(Workspace &workspace, const StartRequest &request)
{
    if (request.channels.isEmpty())
        return;
    // The first channel is the first session's; the others are the sessions
    // added for this run.
    for (int i = 0; i < workspace.count(); ++i) {
        if (i == 0 || !workspace.isKept(i))
            workspace.session(i).toggleConnection();
    }
}

void applyStartRequest(AppState &state, const StartRequest &request)
{
    if (!request.logFile.isEmpty())
        state.logFile.setFixedFile(request.logFile);
    applyView(state, request);
    if (!request.channels.isEmpty())
        applyChannel(state, request.channels.first());
}
