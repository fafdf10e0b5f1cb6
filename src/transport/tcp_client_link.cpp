#include "transport/tcp_client_link.h"

#include "model/errors.h"
#include "model/futures.h"
#include "transport/endpoint.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

TcpClientLink::TcpClientLink(QString host, int port, int timeoutMs, QObject *parent)
    : BaseLink(parent), host_(std::move(host)), port_(port), timeoutMs_(timeoutMs)
{
}

TcpClientLink::~TcpClientLink()
{
    releaseSpareDescriptor();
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
    // Port 0 names no listener, and a larger number would wrap round.
    if (port_ < 1 || port_ > 65535) {
        emitState(LinkState::failed);
        return failedFuture(TransportError(invalidPortText(port_)));
    }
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
    // Qt reports a reset by the peer as the plain end of the connection and
    // closes its descriptor; a second one keeps the socket's state readable.
    spareDescriptor_ = ::dup(static_cast<int>(socket_->socketDescriptor()));
    connect(socket_, &QTcpSocket::readyRead, this, [this] { emitData(socket_->readAll()); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this](qint64 count) {
        flushes_.flushed(count);
        emitBacklogReduced();
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        flushes_.failAll(socket_->errorString());
        // The peer closing is the end of the data, reported by `disconnected`;
        // a reset is a failure.
        if (error != QAbstractSocket::RemoteHostClosedError || peerReset())
            emitState(LinkState::failed);
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        releaseSpareDescriptor();
        flushes_.failAll(QStringLiteral("Connection closed"));
        emitState(LinkState::closed);
    });
}

bool TcpClientLink::peerReset() const
{
    // A reset takes the connection straight to CLOSE; a close by the peer
    // leaves it waiting in CLOSE_WAIT for this side's end.
    tcp_info info{};
    socklen_t length = sizeof info;
    return spareDescriptor_ >= 0 && ::getsockopt(spareDescriptor_, IPPROTO_TCP, TCP_INFO, &info, &length) == 0
           && info.tcpi_state == TCP_CLOSE;
}

void TcpClientLink::releaseSpareDescriptor()
{
    if (spareDescriptor_ >= 0)
        ::close(std::exchange(spareDescriptor_, -1));
}

QFuture<void> TcpClientLink::write(const QByteArray &bytes)
{
    if (!socket_)
        return failedFuture(StateError(tr("TCP 未连接")));
    // The one connection stays: the peer may read again. Until it does,
    // sends are refused rather than piled up without end.
    if (socket_->bytesToWrite() > FlushTracker::maxBacklog)
        return failedFuture(TransportError(tr("对端未读取数据，待发送超过 %1 MB，本次发送被拒绝")
                                               .arg(FlushTracker::maxBacklog / (1024 * 1024))));
    return flushes_.write(*socket_, bytes);
}

qint64 TcpClientLink::bytesPending() const
{
    return socket_ ? socket_->bytesToWrite() : 0;
}

QFuture<void> TcpClientLink::close()
{
    releaseSpareDescriptor();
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
