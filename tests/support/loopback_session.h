#pragma once

#include "session/app_state.h"
#include "support/session_fixture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// A session whose TCP client channel is open to a loopback peer.
struct LoopbackSession {
    QTcpServer server;
    AppState state;
    QTcpSocket *peer = nullptr;
    // What the peer received, once it collects.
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
        return true;
    }

    // Reads `count` bytes from the peer's socket, or what arrived in time.
    QByteArray readExactly(qint64 count)
    {
        if (!QTest::qWaitFor([&] { return peer->bytesAvailable() >= count; }, 5000))
            return peer->readAll();
        return peer->read(count);
    }

    // From now on everything arriving goes to `received`.
    void collect()
    {
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [this] { received += peer->readAll(); });
    }

    // Waits for `count` collected bytes in all; what was collected by then.
    QByteArray receive(qsizetype count)
    {
        // A short arrival shows in the comparison that follows.
        static_cast<void>(QTest::qWaitFor([&] { return received.size() >= count; }, 5000));
        return received;
    }

    // Lets anything still on its way arrive; what was collected.
    QByteArray settle(int ms = 100)
    {
        QTest::qWait(ms);
        return received;
    }

    // The peer stops reading, so writes to it back up once the socket
    // buffers are full.
    void stall()
    {
        peer->disconnect();
        peer->setReadBufferSize(1);
    }
};
