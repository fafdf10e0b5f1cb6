#pragma once

#include "model/records.h"
#include "transport/base_link.h"
#include "transport/flush_tracker.h"

#include <QTimer>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

// Listens on one local address and port and serves any number of clients:
// what they send merges into one data stream (each chunk tagged with its
// client's peer text), and every write goes to each client's own queue, so a
// client that stops reading delays nobody but itself.
class TcpServerLink : public BaseLink {
    Q_OBJECT
public:
    // A client with more than FlushTracker::maxBacklog waiting for it is
    // disconnected. One that has taken none of its waiting bytes for this
    // long no longer holds back the completion of writes.
    static constexpr int stallTimeoutMs = 3000;
    // How often accepting is tried again after the system refused a connection.
    static constexpr int acceptRetryMs = 500;
    // Connections taken per turn of the event loop, so a flood of them
    // does not hold up everything else.
    static constexpr int acceptBatch = 64;

    // `bindAddress` that is not a numeric address listens on all IPv4
    // interfaces. `targetPeer` is asked at each write which clients it goes
    // to: "ALL" or one client's peer text; without it every write goes to all.
    TcpServerLink(QString bindAddress, int port, bool autoAccept, std::function<QString()> targetPeer = {},
                  QObject *parent = nullptr);
    ~TcpServerLink() override;

    QFuture<void> open() override;
    // Completes once every client it went to has handed the bytes to the
    // system, has stalled, or has left.
    QFuture<void> write(const QByteArray &bytes) override;
    // To the one client with this peer text only.
    QFuture<void> writeTo(const QString &peer, const QByteArray &bytes) override;
    QFuture<void> close() override;
    QString label() const override;
    // What the readiest of the clients that writes go to still holds: one
    // that stops reading is dropped at its own bound rather than holding up
    // the others.
    qint64 bytesPending() const override;
    // Whether a client that writes go to is connected.
    bool hasPeer() const override;

    // Connected clients, oldest first.
    QList<ClientInfo> clients() const;
    // Drops the client with this peer text as if it had left; false when
    // no such client is connected.
    bool disconnectClient(const QString &peer);
    // The port actually listened on (the system's choice for port 0); 0 when not open.
    quint16 boundPort() const;

Q_SIGNALS:
    // A client came or left.
    void clientsChanged();
    // A client left (or was dropped), with its counters as they ended; a
    // close lets every client go without this.
    void clientLeft(const ClientInfo &client);

private:
    struct ServerClient {
        QTcpSocket *socket;
        QString peer;
        QDateTime connectedAt;
        qint64 rxBytes = 0;
        qint64 txBytes = 0;
        FlushTracker flushes;
        // Runs while writes wait for this client; restarted by its progress.
        QTimer stallTimer;
        bool stalled = false;
    };

    void acceptPending();
    void accept(int fd);
    void pauseAccepting(const QString &reason);
    void resumeAccepting();
    void receive(ServerClient &client);
    void onFlushed(ServerClient &client, qint64 count);
    void onStalled(ServerClient &client);
    QFuture<void> queue(ServerClient &client, const QByteArray &bytes);
    void dropClient(QTcpSocket *socket);
    void release(QTcpSocket *socket);
    ServerClient *clientOn(const QTcpSocket *socket) const;
    // The peer text write() goes to: one client's, or "ALL".
    QString target() const;
    static ClientInfo infoOf(const ServerClient &client);

    const QString bindAddress_;
    const int port_;
    const bool autoAccept_;
    const std::function<QString()> targetPeer_;
    QTcpServer *listener_ = nullptr;
    QSocketNotifier *incoming_ = nullptr;
    std::vector<std::unique_ptr<ServerClient>> clients_;
    // Accepted descriptors from this number on are closed at once: the rest
    // of the process limit stays with the program itself.
    int descriptorCeiling_ = std::numeric_limits<int>::max();
    int reservedDescriptors_ = 0;
    bool refusing_ = false;
    bool acceptPaused_ = false;
    QTimer acceptRetry_;
};
