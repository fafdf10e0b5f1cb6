#pragma once

#include "model/records.h"
#include "transport/base_link.h"
#include "transport/flush_tracker.h"

#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

// Listens on one local address and port and serves any number of clients:
// what they send merges into one data stream (each chunk tagged with its
// client's peer text), and every write goes to each client in turn, oldest
// first.
class TcpServerLink : public BaseLink {
    Q_OBJECT
public:
    // `bindAddress` that is not a numeric address listens on all IPv4
    // interfaces. `targetPeer` is asked at each write which clients it goes
    // to: "ALL" or one client's peer text; without it every write goes to all.
    TcpServerLink(QString bindAddress, int port, bool autoAccept, std::function<QString()> targetPeer = {},
                  QObject *parent = nullptr);
    ~TcpServerLink() override;

    QFuture<void> open() override;
    QFuture<void> write(const QByteArray &bytes) override;
    QFuture<void> close() override;
    QString label() const override;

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

private:
    struct ServerClient {
        QTcpSocket *socket;
        QString peer;
        QDateTime connectedAt;
        qint64 rxBytes = 0;
        qint64 txBytes = 0;
        FlushTracker flushes;
    };
    struct WriteWalk;

    void acceptPending();
    void accept(QTcpSocket *socket);
    void receive(ServerClient &client);
    void dropClient(QTcpSocket *socket);
    void release(QTcpSocket *socket);
    ServerClient *clientOn(const QTcpSocket *socket) const;
    void writeNext(const std::shared_ptr<WriteWalk> &walk);
    void settle(WriteWalk &walk, const QTcpSocket *socket, QFuture<void> flushed);

    const QString bindAddress_;
    const int port_;
    const bool autoAccept_;
    const std::function<QString()> targetPeer_;
    QTcpServer *listener_ = nullptr;
    std::vector<std::unique_ptr<ServerClient>> clients_;
};
