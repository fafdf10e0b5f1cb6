// Sends a 10 MB file over loopback TCP through the session with the send panel
// shown, and reports the transfer time and the longest stall of the UI thread
// (the largest gap between ticks of a 1 ms timer). The peer reads on a thread
// of its own, as a separate device would.
#include "session/app_state.h"
#include "ui/send/send_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

constexpr qint64 fileBytes = 10 * 1024 * 1024;

// Accepts one connection and counts what arrives, on its own thread.
class Peer : public QObject {
public:
    std::atomic<qint64> received{0};
    quint16 port = 0;

    void listen()
    {
        server_ = new QTcpServer(this);
        server_->listen(QHostAddress::LocalHost);
        port = server_->serverPort();
        connect(server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = server_->nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received += socket->readAll().size(); });
        });
    }

private:
    QTcpServer *server_ = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QThread peerThread;
    Peer peer;
    peer.moveToThread(&peerThread);
    peerThread.start();
    QMetaObject::invokeMethod(&peer, &Peer::listen, Qt::BlockingQueuedConnection);

    QTemporaryFile file;
    if (!file.open())
        return 1;
    file.write(QByteArray(fileBytes, 'q'));
    file.flush();

    AppState state;
    state.settings.channel = ChannelKind::tcpClient;
    state.settings.network.host = QStringLiteral("127.0.0.1");
    state.settings.network.port = peer.port;
    SendPanel panel(state);
    panel.resize(1080, 150);
    panel.show();
    state.toggleConnection();
    if (!QTest::qWaitFor([&] { return state.connected; }, 5000))
        return 1;

    for (int run = 0; run < 3; ++run) {
        const qint64 start = peer.received;
        qint64 maxStallMs = 0;
        QElapsedTimer sinceTick;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            maxStallMs = std::max(maxStallMs, sinceTick.restart());
        });
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        probe.start(1);
        // A free-running event loop, as in the program (QTest's waits sleep between turns).
        QEventLoop loop;
        QTimer arrival;
        QObject::connect(&arrival, &QTimer::timeout, [&] {
            if (!state.fileSender.isActive() && peer.received - start >= fileBytes)
                loop.quit();
        });
        arrival.start(1);
        state.sendFile(file.fileName());
        loop.exec();
        const qint64 elapsed = clock.elapsed();
        probe.stop();
        std::printf("run %d: %lld bytes in %lld ms (%.1f MB/s), UI thread max stall %lld ms\n", run,
                    static_cast<long long>(peer.received - start), static_cast<long long>(elapsed),
                    fileBytes / 1048576.0 / (elapsed / 1000.0), static_cast<long long>(maxStallMs));
    }
    peerThread.quit();
    peerThread.wait();
    return 0;
}
