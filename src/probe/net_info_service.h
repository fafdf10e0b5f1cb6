#pragma once

#include "model/records.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the local network card and the network channel defaults need to know:
// this machine's addresses, its default gateway and its public address.
// Every query ends with an answer; a failure gives an empty list or none.
namespace NetInfoService {

inline constexpr int defaultPublicIpTimeoutMs = 4000;

// 10/8, 172.16/12 and 192.168/16, for a well-formed dotted quad only.
bool isPrivate(const QString &address);

// Physical adapters before virtual ones, private addresses before others;
// equal ranks keep the given order.
QList<NetIface> rankInterfaces(const QList<NetIface> &entries);

// One entry per IPv4 address of every interface, loopback and link-local
// addresses left out, the likeliest LAN address first.
QList<NetIface> interfaces();

// The next hop of the default route with the lowest metric.
QFuture<std::optional<QString>> gateway();

// A next hop as printed by a route query: blank or "0.0.0.0" means none.
std::optional<QString> gatewayFromText(const QString &text);

// The gateway of the lowest-metric default route of a routing table in the
// format of /proc/net/route, written by a kernel of this machine's byte order.
std::optional<QString> gatewayFromRouteTable(const QByteArray &table);

// Base URLs of the address-echo services, in the order they are asked:
// QUORVIX_IP_ENDPOINTS (comma-separated) when set, else three public ones.
QStringList publicIpEndpoints();

// Asks each endpoint in turn ("/" on the first, "/ip" on the others) until
// one answers 200 with a short plain-text body. `timeoutMs` bounds each wait
// of an attempt: connecting, the response, the body.
QFuture<std::optional<QString>> publicIp(const QStringList &endpoints = publicIpEndpoints(),
                                         int timeoutMs = defaultPublicIpTimeoutMs);

} // namespace NetInfoService
