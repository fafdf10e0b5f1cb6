#pragma once

#include "transport/base_link.h"

#include <QPromise>

#include <deque>

class QTcpSocket;

// A TCP connection to host:port, made with a connect time-out and no-delay.
class TcpClientLink : public BaseLink {
    Q_OBJECT
public:
    TcpClientLink(QString host, int port, int timeoutMs, QObject *parent = nullptr);
    ~TcpClientLink() override;

    QFuture<void> open() override;
    QFuture<void> write(const QByteArray &bytes) override;
    QFuture<void> close() override;
    QString label() const override;

private:
    void watchConnection();
    void onBytesWritten(qint64 count);
    void failPendingWrites(const QString &text);

    const QString host_;
    const int port_;
    const int timeoutMs_;
    QTcpSocket *socket_ = nullptr;

    // Writes wait until the socket has handed their last byte to the system.
    struct PendingWrite {
        qint64 flushedTarget;
        QPromise<void> promise;
    };
    std::deque<PendingWrite> pendingWrites_;
    qint64 queuedTotal_ = 0;
    qint64 flushedTotal_ = 0;
};
