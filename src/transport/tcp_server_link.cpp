#include "transport/tcp_server_link.h"

#include "model/errors.h"
#include "model/futures.h"
#include "transport/endpoint.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <deque>
#include <sys/socket.h>

namespace {
const QString allClients = QStringLiteral("ALL");
} // namespace

// One write on its way through the clients it was addressed to. Clients are
// held by socket so that one which left meanwhile is recognised and skipped.
struct TcpServerLink::WriteWalk {
    QByteArray bytes;
    std::deque<QPointer<QTcpSocket>> remaining;
    std::exception_ptr firstError;
    QPromise<void> promise;
};

TcpServerLink::TcpServerLink(QString bindAddress, int port, bool autoAccept, std::function<QString()> targetPeer,
                             QObject *parent)
    : BaseLink(parent), bindAddress_(std::move(bindAddress)), port_(port), autoAccept_(autoAccept),
      targetPeer_(std::move(targetPeer))
{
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
    QHostAddress address;
    if (!address.setAddress(bindAddress_))
        address = QHostAddress::AnyIPv4;

    listener_ = new QTcpServer(this);
    listener_->setListenBacklogSize(SOMAXCONN);
    if (!listener_->listen(address, *port)) {
        const QString text = listener_->errorString();
        delete std::exchange(listener_, nullptr);
        emitState(LinkState::failed);
        return failedFuture(TransportError(text));
    }
    connect(listener_, &QTcpServer::newConnection, this, &TcpServerLink::acceptPending);
    emitState(LinkState::open);
    return readyFuture();
}

quint16 TcpServerLink::boundPort() const
{
    return listener_ ? listener_->serverPort() : 0;
}

void TcpServerLink::acceptPending()
{
    while (listener_ && listener_->hasPendingConnections())
        accept(listener_->nextPendingConnection());
}

void TcpServerLink::accept(QTcpSocket *socket)
{
    if (!autoAccept_) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setParent(this);
    auto client = std::make_unique<ServerClient>();
    client->socket = socket;
    client->peer = peerText(socket->peerAddress(), socket->peerPort());
    client->connectedAt = QDateTime::currentDateTime();
    ServerClient *record = client.get();
    clients_.push_back(std::move(client));

    connect(socket, &QTcpSocket::readyRead, this, [this, record] { receive(*record); });
    connect(socket, &QTcpSocket::bytesWritten, this, [record](qint64 count) { record->flushes.flushed(count); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { dropClient(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropClient(socket); });
}

void TcpServerLink::receive(ServerClient &client)
{
    const QByteArray chunk = client.socket->readAll();
    client.rxBytes += chunk.size();
    emitData(chunk, client.peer);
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
    // Failing (rather than abandoning) its waiting writes lets every write
    // walk move on; the client is no longer listed, so the walks skip it.
    client->flushes.failAll(QStringLiteral("Connection closed"));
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
        if (socket && client->socket == socket)
            return client.get();
    }
    return nullptr;
}

QList<ClientInfo> TcpServerLink::clients() const
{
    QList<ClientInfo> infos;
    infos.reserve(static_cast<qsizetype>(clients_.size()));
    for (const auto &client : clients_)
        infos.append({client->peer, client->connectedAt, client->rxBytes, client->txBytes});
    return infos;
}

QFuture<void> TcpServerLink::write(const QByteArray &bytes)
{
    if (clients_.empty())
        return failedFuture(StateError(tr("没有已连接的客户端")));
    const QString target = targetPeer_ ? targetPeer_() : allClients;
    auto walk = std::make_shared<WriteWalk>();
    walk->bytes = bytes;
    for (const auto &client : clients_) {
        if (target == allClients || client->peer == target)
            walk->remaining.emplace_back(client->socket);
    }
    if (walk->remaining.empty())
        return failedFuture(StateError(tr("目标客户端未连接")));
    walk->promise.start();
    QFuture<void> done = walk->promise.future();
    writeNext(walk);
    return done;
}

// One client at a time: the next gets the bytes once the previous has
// flushed them. A client whose flush fails does not keep the chunk from the
// clients after it; the write fails with that first error at the end.
void TcpServerLink::writeNext(const std::shared_ptr<WriteWalk> &walk)
{
    while (!walk->remaining.empty()) {
        const QPointer<QTcpSocket> socket = walk->remaining.front();
        walk->remaining.pop_front();
        ServerClient *client = clientOn(socket);
        if (!client)
            continue;
        QFuture<void> flushed = client->flushes.write(*socket, walk->bytes);
        // Handing the bytes over at once, where the system takes them, spares
        // a walk through many clients an event-loop turn per client.
        socket->flush();
        if (flushed.isFinished()) {
            settle(*walk, socket, flushed);
            continue;
        }
        flushed.then(this, [this, walk, socket](QFuture<void> done) {
            // After close the walk ends here and its write ends cancelled.
            if (isDisposed())
                return;
            settle(*walk, socket, done);
            writeNext(walk);
        });
        return;
    }
    if (walk->firstError)
        walk->promise.setException(walk->firstError);
    walk->promise.finish();
}

// Counts a flushed chunk, or keeps the first failure of a client still listed.
void TcpServerLink::settle(WriteWalk &walk, const QTcpSocket *socket, QFuture<void> flushed)
{
    ServerClient *client = clientOn(socket);
    try {
        flushed.waitForFinished();
        if (client)
            client->txBytes += walk.bytes.size();
    } catch (...) {
        if (client && !walk.firstError)
            walk.firstError = std::current_exception();
    }
}

QFuture<void> TcpServerLink::close()
{
    if (listener_)
        listener_->disconnect(this);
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
