#include "host/start_request.h"

#include "host/command_line.h"
#include "session/app_state.h"

void applyStartRequest(AppState &state, const StartRequest &request)
{
    if (!request.logFile.isEmpty())
        state.logFile.setFixedFile(request.logFile);
    if (!request.hexView && !request.timestamps)
        return;
    state.applyForThisRun([&request](AppState &session) {
        if (request.hexView) {
            session.hexView = true;
            session.mixedView = false;
        }
        if (request.timestamps)
            session.showTimestamp = true;
    });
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
            session.serial.baud = request.baud.value_or(session.serial.baud);
            session.serial.dataBits = request.dataBits.value_or(session.serial.dataBits);
            session.serial.stopBits = request.stopBits.value_or(session.serial.stopBits);
            session.serial.parity = request.parity.value_or(session.serial.parity);
            session.serial.flow = request.flow.value_or(session.serial.flow);
            break;
        case ChannelKind::tcpClient:
            session.host = request.host;
            session.port = request.port;
            break;
        case ChannelKind::tcpServer:
            // No address given: every address, whatever the stored one was.
            session.serverBind = request.host.isEmpty() ? QStringLiteral("0.0.0.0") : request.host;
            session.serverPort = request.port;
            break;
        case ChannelKind::udp:
            session.udpLocalPort = QString::number(request.udpLocalPort);
            if (!request.host.isEmpty()) {
                session.udpHost = request.host;
                session.udpPort = request.port;
            }
            break;
        case ChannelKind::ble:
            break;
        }
    });
    state.toggleConnection();
}
