#pragma once

#include "transport/base_link.h"

#include <QNetworkInterface>

#include <optional>

class QUdpSocket;

// A multicast group the link belongs to while it is open.
struct UdpMulticast {
    QString group;
    // Where to join and send to the group; an invalid one leaves the choice to the system.
    QNetworkInterface interface;
};

// One datagram socket on all IPv4 interfaces: every datagram received is one
// data event tagged with its sender, every write one datagram to host:port.
class UdpLink : public BaseLink {
    Q_OBJECT
public:
    UdpLink(int localPort, QString host, int port, bool broadcast, std::optional<UdpMulticast> multicast = {},
            QObject *parent = nullptr);
    ~UdpLink() override;

    QFuture<void> open() override;
    QFuture<void> write(const QByteArray &bytes) override;
    // One datagram to the sender named by `peer`.
    QFuture<void> writeTo(const QString &peer, const QByteArray &bytes) override;
    QFuture<void> close() override;
    QString label() const override;

    // The local port actually bound (the system's choice for port 0); 0 when not open.
    quint16 boundPort() const;

private:
    QFuture<void> failOpen(const QString &text);
    QString joinGroup();
    void receive();
    QFuture<void> sendDatagram(const QByteArray &bytes, const QHostAddress &address, quint16 port);

    const int localPort_;
    const QString host_;
    const int port_;
    const bool broadcast_;
    const std::optional<UdpMulticast> multicast_;
    QUdpSocket *socket_ = nullptr;
    QHostAddress joinedGroup_;
};
