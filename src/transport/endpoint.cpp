/*
 * Turns a peer's address and port into one text and back, and checks port settings against the
 * 16-bit range.
 */
#include "transport/endpoint.h"

#include <QHostAddress>

QString peerText(const QHostAddress &address, quint16 port)
{
    bool isIpv4 = false;
    // Also succeeds for an IPv4 address mapped into IPv6, which is therefore written as plain
    // IPv4.
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    QString host;
    if (isIpv4)
        host = QHostAddress(ipv4).toString();
    else if (address.protocol() == QAbstractSocket::IPv6Protocol)
        host = u'[' + address.toString() + u']';
    else
        host = address.toString();
    return host + u':' + QString::number(port);
}

std::optional<PeerAddress> parsePeerText(const QString &text)
{
    // The last colon is the one before the port, since an IPv6 host contains colons itself.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon < 0)
        return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool isNumber = false;
    const uint port = text.mid(colon + 1).toUInt(&isNumber);
    PeerAddress peer;
    if (!isNumber || port > 65535 || !peer.address.setAddress(host))
        return std::nullopt;
    peer.port = static_cast<quint16>(port);
    return peer;
}

std::optional<quint16> portNumber(int value)
{
    // 0 and 65535 pass. Without the check, the cast would wrap 65536 to 0.
    if (value < 0 || value > 65535)
        return std::nullopt;
    return static_cast<quint16>(value);
}

QString invalidPortText(int value)
{
    return QStringLiteral("Invalid port: ") + QString::number(value);
}
