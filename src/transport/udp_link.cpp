#include "transport/udp_link.h"

#include "model/errors.h"
#include "model/futures.h"
#include "transport/endpoint.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QVariant>

#include <cerrno>
#include <sys/socket.h>

UdpLink::UdpLink(int localPort, QString host, int port, bool broadcast, std::optional<UdpMulticast> multicast,
                 QObject *parent)
    : BaseLink(parent), localPort_(localPort), host_(std::move(host)), port_(port), broadcast_(broadcast),
      multicast_(std::move(multicast))
{
}

UdpLink::~UdpLink()
{
    if (socket_)
        socket_->disconnect(this);
}

QString UdpLink::label() const
{
    return QStringLiteral("UDP ") + host_ + u':' + QString::number(port_);
}

quint16 UdpLink::boundPort() const
{
    return socket_ ? socket_->localPort() : 0;
}

QFuture<void> UdpLink::open()
{
    emitState(LinkState::opening);
    const std::optional<quint16> localPort = portNumber(localPort_);
    if (!localPort)
        return failOpen(invalidPortText(localPort_));

    socket_ = new QUdpSocket(this);
    if (!socket_->bind(QHostAddress::AnyIPv4, *localPort, QAbstractSocket::ReuseAddressHint))
        return failOpen(socket_->errorString());
    socket_->setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(1));
    // Qt permits broadcast on every datagram socket; the setting decides here.
    const int permitBroadcast = broadcast_ ? 1 : 0;
    if (::setsockopt(static_cast<int>(socket_->socketDescriptor()), SOL_SOCKET, SO_BROADCAST, &permitBroadcast,
                     sizeof permitBroadcast)
        != 0)
        return failOpen(qt_error_string(errno));
    if (multicast_) {
        const QString error = joinGroup();
        if (!error.isEmpty())
            return failOpen(error);
    }
    connect(socket_, &QUdpSocket::readyRead, this, &UdpLink::receive);
    // The port the system chose is the one a peer must send to.
    if (*localPort == 0)
        emitNotice(tr("UDP 本地端口 %1（系统分配）").arg(socket_->localPort()));
    emitState(LinkState::open);
    return readyFuture();
}

QFuture<void> UdpLink::failOpen(const QString &text)
{
    delete std::exchange(socket_, nullptr);
    emitState(LinkState::failed);
    return failedFuture(TransportError(text));
}

// Empty on success, else why the group could not be joined.
QString UdpLink::joinGroup()
{
    QHostAddress group;
    if (!group.setAddress(multicast_->group) || !group.isMulticast())
        return QStringLiteral("Not a multicast address: ") + multicast_->group;
    // Qt keeps the system's reason to itself; errno still holds it.
    if (!socket_->joinMulticastGroup(group, multicast_->interface))
        return QStringLiteral("Cannot join multicast group %1: %2").arg(multicast_->group, qt_error_string(errno));
    if (multicast_->interface.isValid())
        socket_->setMulticastInterface(multicast_->interface);
    joinedGroup_ = group;
    return {};
}

// One datagram per readiness: under a flood the event loop keeps turning and
// the excess waits in (or is dropped by) the system's buffer, not in memory here.
void UdpLink::receive()
{
    const QNetworkDatagram datagram = socket_->receiveDatagram();
    if (datagram.isValid())
        emitData(datagram.data(), peerText(datagram.senderAddress(), static_cast<quint16>(datagram.senderPort())));
}

QFuture<void> UdpLink::write(const QByteArray &bytes)
{
    if (!socket_)
        return failedFuture(StateError(tr("UDP 未打开")));
    // A host name is refused rather than resolved.
    QHostAddress address;
    if (!address.setAddress(host_))
        return failedFuture(TransportError(QStringLiteral("Invalid address: ") + host_));
    const std::optional<quint16> port = portNumber(port_);
    if (!port)
        return failedFuture(TransportError(invalidPortText(port_)));
    return sendDatagram(bytes, address, *port);
}

QFuture<void> UdpLink::writeTo(const QString &peer, const QByteArray &bytes)
{
    if (!socket_)
        return failedFuture(StateError(tr("UDP 未打开")));
    const std::optional<PeerAddress> sender = parsePeerText(peer);
    if (!sender)
        return failedFuture(TransportError(QStringLiteral("Invalid address: ") + peer));
    return sendDatagram(bytes, sender->address, sender->port);
}

QFuture<void> UdpLink::sendDatagram(const QByteArray &bytes, const QHostAddress &address, quint16 port)
{
    // A datagram the system cannot take right now is lost, as datagrams are.
    if (socket_->writeDatagram(bytes, address, port) < 0 && socket_->error() != QAbstractSocket::TemporaryError)
        return failedFuture(TransportError(socket_->errorString()));
    return readyFuture();
}

QFuture<void> UdpLink::close()
{
    if (socket_) {
        socket_->disconnect(this);
        if (!joinedGroup_.isNull())
            socket_->leaveMulticastGroup(joinedGroup_, multicast_->interface);
        socket_->close();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    emitState(LinkState::closed);
    disposeControllers();
    return readyFuture();
}
