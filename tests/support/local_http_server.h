#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback HTTP/1.1 server with one canned answer, standing in for an
// address-echo service. It records every request head; while held it reads
// requests but answers none until released.
class LocalHttpServer : public QObject {
public:
    LocalHttpServer(int status, QByteArray body, bool held = false)
        : status_(status), body_(std::move(body)), held_(held)
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            }
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    const QList<QByteArray> &requests() const { return requests_; }

    void release()
    {
        held_ = false;
        for (const QPointer<QTcpSocket> &socket : std::exchange(waiting_, {})) {
            if (socket)
                answer(socket);
        }
    }

private:
    void onReadyRead(QTcpSocket *socket)
    {
        QByteArray &pending = buffers_[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        requests_ << pending.left(end);
        pending.clear();
        if (held_)
            waiting_ << socket;
        else
            answer(socket);
    }

    void answer(QTcpSocket *socket)
    {
        socket->write("HTTP/1.1 " + QByteArray::number(status_) + " Canned\r\nContent-Type: text/plain\r\n"
                      "Content-Length: " + QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n"
                      + body_);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    int status_;
    QByteArray body_;
    bool held_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    QList<QPointer<QTcpSocket>> waiting_;
    QList<QByteArray> requests_;
};
