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

private:
    void watchConnection();

    const QString host_;
    const int port_;
    const int timeoutMs_;
    QTcpSocket *socket_ = nullptr;
    FlushTracker flushes_;
};
