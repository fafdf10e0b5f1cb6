#pragma once

#include "transport/base_link.h"
#include "transport/flush_tracker.h"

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
    // What the socket holds beyond what the system has taken.
    qint64 bytesPending() const override;

private:
    void watchConnection();
    bool peerReset() const;
    void releaseSpareDescriptor();

    const QString host_;
    const int port_;
    const int timeoutMs_;
    QTcpSocket *socket_ = nullptr;
    // A duplicate of the connection's descriptor while it is up, else -1.
    int spareDescriptor_ = -1;
    FlushTracker flushes_;
};
