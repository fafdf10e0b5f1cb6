#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

// "address:port" naming a remote end. An IPv4 peer reached through a
// dual-stack socket shows as plain IPv4; IPv6 addresses are bracketed so
// the port stays readable.
QString peerText(const QHostAddress &address, quint16 port);

struct PeerAddress {
    QHostAddress address;
    quint16 port = 0;
};
// The remote end a peerText() names; nothing when the text names none.
std::optional<PeerAddress> parsePeerText(const QString &text);

// The port as the socket layer takes it, or nothing when out of range.
std::optional<quint16> portNumber(int value);

// The error of a port setting that no socket can use.
QString invalidPortText(int value);
