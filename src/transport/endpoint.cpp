#include "transport/endpoint.h"

#include <QHostAddress>

QString peerText(const QHostAddress &address, quint16 port)
{
    bool isIpv4 = false;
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

std::optional<quint16> portNumber(int value)
{
    if (value < 0 || value > 65535)
        return std::nullopt;
    return static_cast<quint16>(value);
}

QString invalidPortText(int value)
{
    return QStringLiteral("Invalid port: ") + QString::number(value);
}
