#include "transport/tcp_client_link.h"

#include "model/errors.h"
#include "model/futures.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

TcpClientLink::TcpClientLink(QString host, int port, int timeoutMs, QObject *parent)
    : BaseLink(parent), host_(std::move(host)), port_(port), timeoutMs_(timeoutMs)
{
}

TcpClientLink::~TcpClientLink()
{
    if (socket_)
        socket_->abort();
}

QString TcpClientLink::label() const
{
    return QStringLiteral("TCP ") + host_ + u':' + QString::number(port_);
}

QFuture<void> TcpClientLink::open()
{
    emitState(LinkState::opening);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();

    socket_ = new QTcpSocket(this);
    // Every open-phase connection hangs off `attempt`, so ending the attempt
    // silences all of them at once.
    auto *attempt = new QObject(this);
    auto *deadline = new QTimer(attempt);
    deadline->setSingleShot(true);
    auto endAttempt = [this, attempt, deadline] {
        deadline->stop();
        socket_->disconnect(attempt);
        attempt->deleteLater();
    };

    auto fail = [this, promise, endAttempt](const QString &text) {
        endAttempt();
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
        emitState(LinkState::failed);
        promise->setException(std::make_exception_ptr(TransportError(text)));
        promise->finish();
    };

    connect(socket_, &QTcpSocket::connected, attempt, [this, promise, endAttempt] {
        endAttempt();
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        watchConnection();
        emitState(LinkState::open);
        promise->finish();
    });
    connect(socket_, &QTcpSocket::errorOccurred, attempt, [this, fail] { fail(socket_->errorString()); });
    connect(deadline, &QTimer::timeout, attempt, [fail] { fail(QStringLiteral("Connection timed out")); });

    deadline->start(std::max(0, timeoutMs_));
    socket_->connectToHost(host_, static_cast<quint16>(port_));
    return promise->future();
}

void TcpClientLink::watchConnection()
{
    connect(socket_, &QTcpSocket::readyRead, this, [this] { emitData(socket_->readAll()); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this](qint64 count) { flushes_.flushed(count); });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        flushes_.failAll(socket_->errorString());
        // The peer closing is the end of the data, reported by `disconnected`.
        if (error != QAbstractSocket::RemoteHostClosedError)
            emitState(LinkState::failed);
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        flushes_.failAll(QStringLiteral("Connection closed"));
        emitState(LinkState::closed);
    });
}

QFuture<void> TcpClientLink::write(const QByteArray &bytes)
{
    if (!socket_)
        return failedFuture(StateError(tr("TCP 未连接")));
    return flushes_.write(*socket_, bytes);
}

QFuture<void> TcpClientLink::close()
{
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    // Writes still in flight are abandoned: their futures end cancelled.
    flushes_.abandonAll();
    emitState(LinkState::closed);
    disposeControllers();
    return readyFuture();
}
