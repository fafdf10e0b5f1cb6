#pragma once

#include "session/app_state.h"
#include "transport/tcp_server_link.h"

#include <QTest>

// Opens `state` as a TCP server on a system-chosen loopback port; returns
// that port, or 0 when it did not open.
inline quint16 openServer(AppState &state, bool autoAccept = true)
{
    state.settings.channel = ChannelKind::tcpServer;
    state.settings.network.serverBind = QStringLiteral("127.0.0.1");
    state.settings.network.serverPort = 0;
    state.settings.network.serverAutoAccept = autoAccept;
    state.toggleConnection();
    if (!QTest::qWaitFor([&] { return state.connected; }, 5000))
        return 0;
    return qobject_cast<TcpServerLink *>(state.link())->boundPort();
}
