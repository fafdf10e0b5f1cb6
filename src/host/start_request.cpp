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
            session.settings.receive.hexView = true;
            session.settings.receive.mixedView = false;
        }
        if (request.timestamps)
            session.settings.receive.showTimestamp = true;
    });
}

void applyRequestedChannel(AppState &state, const StartRequest &request)
{
    if (!request.channel)
        return;
    state.applyForThisRun([&request](AppState &session) {
        session.setChannel(*request.channel);
        SerialParams &serial = session.settings.serial;
        Settings::Network &network = session.settings.network;
        switch (*request.channel) {
        case ChannelKind::serial:
            session.selectPort(request.serialPort);
            serial.baud = request.baud.value_or(serial.baud);
            serial.dataBits = request.dataBits.value_or(serial.dataBits);
            serial.stopBits = request.stopBits.value_or(serial.stopBits);
            serial.parity = request.parity.value_or(serial.parity);
            serial.flow = request.flow.value_or(serial.flow);
            break;
        case ChannelKind::tcpClient:
            network.host = request.host;
            network.port = request.port;
            break;
        case ChannelKind::tcpServer:
            // No address given: every address, whatever the stored one was.
            network.serverBind = request.host.isEmpty() ? QStringLiteral("0.0.0.0") : request.host;
            network.serverPort = request.port;
            break;
        case ChannelKind::udp:
            network.udpLocalPort = QString::number(request.udpLocalPort);
            if (!request.host.isEmpty()) {
                network.udpHost = request.host;
                network.udpPort = request.port;
            }
            break;
        case ChannelKind::ble:
            break;
        }
    });
}

void openRequestedChannel(AppState &state, const StartRequest &request)
{
    if (!request.channel)
        return;
    applyRequestedChannel(state, request);
    state.toggleConnection();
}
