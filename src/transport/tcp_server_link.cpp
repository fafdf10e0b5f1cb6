#include "transport/tcp_server_link.h"

#include "model/errors.h"
#include "model/futures.h"
#include "transport/endpoint.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString allClients = QStringLiteral("ALL");
// Descriptors the program keeps for itself beyond its clients: files, pipes,
// the display connection, threads' wake-up pipes.
constexpr rlim_t minReservedDescriptors = 16;

// The process limit on descriptors, or nothing when there is none.
std::optional<rlim_t> descriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return limit.rlim_cur;
}

// Ends when every one of `writes` has: the first failure fails it, and a
// cancelled one (the link closed) cancels it.
QFuture<void> joined(QList<QFuture<void>> writes)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QtFuture::whenAll(writes.begin(), writes.end()).then([promise](const QList<QFuture<void>> &done) {
        for (QFuture<void> write : done) {
            try {
                write.waitForFinished();
            } catch (...) {
                promise->setException(std::current_exception());
                break;
            }
            if (write.isCanceled()) {
                promise->future().cancel();
                break;
            }
        }
        promise->finish();
    });
    return promise->future();
}

} // namespace

TcpServerLink::TcpServerLink(QString bindAddress, int port, bool autoAccept, std::function<QString()> targetPeer,
                             QObject *parent)
    : BaseLink(parent), bindAddress_(std::move(bindAddress)), port_(port), autoAccept_(autoAccept),
      targetPeer_(std::move(targetPeer))
{
    acceptRetry_.setSingleShot(true);
    connect(&acceptRetry_, &QTimer::timeout, this, &TcpServerLink::resumeAccepting);
}

TcpServerLink::~TcpServerLink()
{
    // The sockets die with this object; none of their last signals may reach it.
    for (const auto &client : clients_)
        client->socket->disconnect(this);
}

QString TcpServerLink::label() const
{
    return tr("TCP 服务端 ") + bindAddress_ + u':' + QString::number(port_);
}

QFuture<void> TcpServerLink::open()
{
    emitState(LinkState::opening);
    const std::optional<quint16> port = portNumber(port_);
    if (!port) {
        emitState(LinkState::failed);
        return failedFuture(TransportError(invalidPortText(port_)));
    }
    // "0.0.0.0" (or no numeric address) listens on every address, IPv6 ones
    // included: a client of ::1 is as welcome as one of 127.0.0.1.
    QHostAddress address;
    if (!address.setAddress(bindAddress_) || address == QHostAddress::AnyIPv4)
        address = QHostAddress::Any;

    listener_ = new QTcpServer(this);
    listener_->setListenBacklogSize(SOMAXCONN);
    if (!listener_->listen(address, *port)) {
        const QString text = listener_->errorString();
        delete std::exchange(listener_, nullptr);
        emitState(LinkState::failed);
        return failedFuture(TransportError(text));
    }
    if (const auto limit = descriptorLimit()) {
        const rlim_t capped = std::min<rlim_t>(*limit, std::numeric_limits<int>::max());
        reservedDescriptors_ = static_cast<int>(std::min(capped, std::max(minReservedDescriptors, capped / 16)));
        descriptorCeiling_ = static_cast<int>(capped) - reservedDescriptors_;
    }
    // Connections are taken here rather than by the listener, which retries
    // a refused accept (no descriptor left) at once, forever.
    listener_->pauseAccepting();
    incoming_ = new QSocketNotifier(listener_->socketDescriptor(), QSocketNotifier::Read, this);
    connect(incoming_, &QSocketNotifier::activated, this, &TcpServerLink::acceptPending);
    emitState(LinkState::open);
    return readyFuture();
}

quint16 TcpServerLink::boundPort() const
{
    return listener_ ? listener_->serverPort() : 0;
}

void TcpServerLink::acceptPending()
{
    for (int taken = 0; incoming_ && taken < acceptBatch; ++taken) {
        const int fd = ::accept4(static_cast<int>(listener_->socketDescriptor()), nullptr, nullptr,
                                 SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            accept(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            pauseAccepting(qt_error_string(errno));
        return;
    }
}

// No descriptor (or memory) for another connection: waiting connections stay
// in the system's queue until a client leaves or the retry finds room.
void TcpServerLink::pauseAccepting(const QString &reason)
{
    incoming_->setEnabled(false);
    acceptRetry_.start(acceptRetryMs);
    if (acceptPaused_)
        return;
    acceptPaused_ = true;
    emitNotice(tr("TCP 服务端无法接受新连接：%1；暂停接受，有空闲的文件描述符时重试").arg(reason));
}

void TcpServerLink::resumeAccepting()
{
    acceptRetry_.stop();
    if (incoming_)
        incoming_->setEnabled(true);
}

void TcpServerLink::accept(int fd)
{
    if (acceptPaused_) {
        acceptPaused_ = false;
        emitNotice(tr("TCP 服务端已恢复接受新连接"));
    }
    if (!autoAccept_) {
        ::close(fd);
        return;
    }
    if (fd >= descriptorCeiling_) {
        // Said once for a run of refusals, again after one was accepted.
        if (!refusing_) {
            refusing_ = true;
            emitNotice(tr("客户端过多，已拒绝新连接：文件描述符的最后 %1 个留给程序自身，"
                          "有客户端离开后才接受新的连接")
                           .arg(reservedDescriptors_));
        }
        ::close(fd);
        return;
    }
    refusing_ = false;
    auto *socket = new QTcpSocket(this);
    socket->setSocketDescriptor(fd);
    auto client = std::make_unique<ServerClient>();
    client->socket = socket;
    client->peer = peerText(socket->peerAddress(), socket->peerPort());
    client->connectedAt = QDateTime::currentDateTime();
    client->stallTimer.setSingleShot(true);
    client->stallTimer.setInterval(stallTimeoutMs);
    ServerClient *record = client.get();
    clients_.push_back(std::move(client));

    connect(socket, &QTcpSocket::readyRead, this, [this, record] { receive(*record); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, record](qint64 count) { onFlushed(*record, count); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { dropClient(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropClient(socket); });
    connect(&record->stallTimer, &QTimer::timeout, this, [this, record] { onStalled(*record); });
    Q_EMIT clientsChanged();
}

void TcpServerLink::receive(ServerClient &client)
{
    const QByteArray chunk = client.socket->readAll();
    client.rxBytes += chunk.size();
    emitData(chunk, client.peer);
}

void TcpServerLink::onFlushed(ServerClient &client, qint64 count)
{
    client.txBytes += count;
    client.stalled = false;
    client.flushes.flushed(count);
    if (client.flushes.isWaiting())
        client.stallTimer.start();
    else
        client.stallTimer.stop();
    emitBacklogReduced();
}

// The client keeps its queue (until the backlog bound drops it); only the
// writers stop waiting for it.
void TcpServerLink::onStalled(ServerClient &client)
{
    client.stalled = true;
    client.flushes.releaseAll();
}

void TcpServerLink::dropClient(QTcpSocket *socket)
{
    const auto found = std::find_if(clients_.begin(), clients_.end(),
                                    [socket](const auto &client) { return client->socket == socket; });
    if (found == clients_.end())
        return;
    // What the client sent before it left still counts.
    receive(**found);
    const std::unique_ptr<ServerClient> client = std::move(*found);
    clients_.erase(found);
    release(socket);
    // A client that left no longer holds back the writes that went to it.
    client->flushes.releaseAll();
    // Its descriptor is free again.
    if (acceptPaused_)
        resumeAccepting();
    emitBacklogReduced();
    Q_EMIT clientLeft(infoOf(*client));
    Q_EMIT clientsChanged();
}

// Silences a client connection and destroys it once its signal, if any, is over.
void TcpServerLink::release(QTcpSocket *socket)
{
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

bool TcpServerLink::disconnectClient(const QString &peer)
{
    const auto found =
        std::find_if(clients_.begin(), clients_.end(), [&peer](const auto &client) { return client->peer == peer; });
    if (found == clients_.end())
        return false;
    dropClient((*found)->socket);
    return true;
}

TcpServerLink::ServerClient *TcpServerLink::clientOn(const QTcpSocket *socket) const
{
    for (const auto &client : clients_) {
        if (client->socket == socket)
            return client.get();
    }
    return nullptr;
}

QList<ClientInfo> TcpServerLink::clients() const
{
    QList<ClientInfo> infos;
    infos.reserve(static_cast<qsizetype>(clients_.size()));
    for (const auto &client : clients_)
        infos.append(infoOf(*client));
    return infos;
}

ClientInfo TcpServerLink::infoOf(const ServerClient &client)
{
    return {client.peer, client.connectedAt, client.rxBytes, client.txBytes};
}

QString TcpServerLink::target() const
{
    return targetPeer_ ? targetPeer_() : allClients;
}

qint64 TcpServerLink::bytesPending() const
{
    const QString peer = target();
    std::optional<qint64> least;
    for (const auto &client : clients_) {
        if (peer == allClients || client->peer == peer)
            least = std::min(least.value_or(client->socket->bytesToWrite()), client->socket->bytesToWrite());
    }
    return least.value_or(0);
}

bool TcpServerLink::hasPeer() const
{
    const QString peer = target();
    return std::any_of(clients_.begin(), clients_.end(),
                       [&peer](const auto &client) { return peer == allClients || client->peer == peer; });
}

QFuture<void> TcpServerLink::write(const QByteArray &bytes)
{
    return writeTo(target(), bytes);
}

QFuture<void> TcpServerLink::writeTo(const QString &target, const QByteArray &bytes)
{
    if (clients_.empty())
        return failedFuture(MessageError(tr("没有已连接的客户端")));
    QList<QTcpSocket *> targets;
    for (const auto &client : clients_) {
        if (target == allClients || client->peer == target)
            targets.append(client->socket);
    }
    if (targets.empty())
        return failedFuture(MessageError(tr("目标客户端未连接")));
    QList<QFuture<void>> writes;
    for (QTcpSocket *socket : std::as_const(targets)) {
        // Handing bytes over may report an error that drops a client.
        if (ServerClient *client = clientOn(socket))
            writes.append(queue(*client, bytes));
    }
    if (writes.isEmpty())
        return failedFuture(MessageError(tr("没有已连接的客户端")));
    return joined(writes);
}

QFuture<void> TcpServerLink::queue(ServerClient &client, const QByteArray &bytes)
{
    if (client.socket->bytesToWrite() > FlushTracker::maxBacklog) {
        emitNotice(tr("客户端 %1 未读取数据，待发送超过 %2 MB，已断开")
                       .arg(client.peer)
                       .arg(FlushTracker::maxBacklog / (1024 * 1024)));
        dropClient(client.socket);
        return readyFuture();
    }
    QTcpSocket *socket = client.socket;
    QFuture<void> flushed = client.flushes.write(*socket, bytes);
    // Handing the bytes over at once, where the system takes them, spares
    // a write to many clients an event-loop turn per client. An error it
    // meets drops the client at once, record and all.
    socket->flush();
    ServerClient *still = clientOn(socket);
    if (!still)
        return flushed;
    if (still->stalled)
        still->flushes.releaseAll();
    else if (still->flushes.isWaiting() && !still->stallTimer.isActive())
        still->stallTimer.start();
    return flushed;
}

QFuture<void> TcpServerLink::close()
{
    acceptRetry_.stop();
    delete std::exchange(incoming_, nullptr);
    const auto leaving = std::exchange(clients_, {});
    for (const auto &client : leaving)
        release(client->socket);
    if (listener_) {
        listener_->close();
        listener_->deleteLater();
        listener_ = nullptr;
    }
    emitState(LinkState::closed);
    disposeControllers();
    return readyFuture();
}
