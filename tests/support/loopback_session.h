#pragma once

#include "session/app_state.h"
#include "support/session_fixture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// A session whose TCP client channel is open to a loopback peer that collects
// everything it receives in `received`.
struct LoopbackSession {
    QTcpServer server;
    AppState state;
    QTcpSocket *peer = nullptr;
    QByteArray received;

    bool open()
    {
        if (!server.listen(QHostAddress::LocalHost))
            return false;
        useTcpClient(state, server.serverPort());
        state.toggleConnection();
        if (!QTest::qWaitFor([&] { return state.connected && server.hasPendingConnections(); }, 5000))
            return false;
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [this] { received += peer->readAll(); });
        return true;
    }

    // Waits for `count` bytes in all; what arrived by then.
    QByteArray receive(qsizetype count)
    {
        // A short arrival shows in the comparison that follows.
        static_cast<void>(QTest::qWaitFor([&] { return received.size() >= count; }, 5000));
        return received;
    }

    // Lets anything still on its way arrive; what arrived.
    QByteArray settle(int ms = 100)
    {
        QTest::qWait(ms);
        return received;
    }
};
