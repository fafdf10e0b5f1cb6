#include "probe/net_info_service.h"

#include "probe/process_output.h"
#include "probe/public_ip_query.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace NetInfoService {

namespace {

bool isVirtualName(const QString &name)
{
    static const std::array<QString, 5> markers = {
        QStringLiteral("vethernet"), QStringLiteral("docker"), QStringLiteral("vmware"),
        QStringLiteral("virtual"),   QStringLiteral("loopback"),
    };
    const QString lower = name.toLower();
    return std::any_of(markers.begin(), markers.end(), [&](const QString &m) { return lower.contains(m); });
}

int rankOf(const NetIface &entry)
{
    return (isVirtualName(entry.name) ? 5 : 0) + (isPrivate(entry.address) ? 0 : 10);
}

constexpr quint32 routeUp = 0x0001;

} // namespace

bool isPrivate(const QString &address)
{
    const QStringList parts = address.split(u'.');
    if (parts.size() != 4)
        return false;
    std::array<int, 4> octets{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        octets[static_cast<std::size_t>(i)] = parts.at(i).toInt(&ok);
        if (!ok)
            return false;
    }
    return octets[0] == 10 || (octets[0] == 172 && octets[1] >= 16 && octets[1] <= 31)
           || (octets[0] == 192 && octets[1] == 168);
}

QList<NetIface> rankInterfaces(const QList<NetIface> &entries)
{
    QList<NetIface> ranked = entries;
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const NetIface &a, const NetIface &b) { return rankOf(a) < rankOf(b); });
    return ranked;
}

QList<NetIface> interfaces()
{
    QList<NetIface> entries;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() || ip.isLinkLocal())
                continue;
            entries.append({iface.humanReadableName(), ip.toString()});
        }
    }
    return rankInterfaces(entries);
}

std::optional<QString> gatewayFromText(const QString &text)
{
    const QString hop = text.trimmed();
    if (hop.isEmpty() || hop == u"0.0.0.0")
        return std::nullopt;
    return hop;
}

std::optional<QString> gatewayFromRouteTable(const QByteArray &table)
{
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ...;
    // addresses are the kernel's in-memory words in hexadecimal.
    std::optional<quint32> bestHop;
    qint64 bestMetric = 0;
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 8)
            continue;
        bool ok[5] = {};
        const quint32 destination = fields.at(1).toUInt(&ok[0], 16);
        const quint32 hop = fields.at(2).toUInt(&ok[1], 16);
        const quint32 flags = fields.at(3).toUInt(&ok[2], 16);
        const qint64 metric = fields.at(6).toLongLong(&ok[3]);
        const quint32 mask = fields.at(7).toUInt(&ok[4], 16);
        if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
            continue;
        if (destination != 0 || mask != 0 || !(flags & routeUp))
            continue;
        if (!bestHop || metric < bestMetric) {
            bestHop = hop;
            bestMetric = metric;
        }
    }
    if (!bestHop)
        return std::nullopt;
    return gatewayFromText(QHostAddress(qFromBigEndian(*bestHop)).toString());
}

QFuture<std::optional<QString>> gateway()
{
#ifdef Q_OS_WIN
    const QStringList arguments = {
        QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"),
        QStringLiteral("(Get-NetRoute -DestinationPrefix '0.0.0.0/0' -ErrorAction SilentlyContinue"
                       " | Sort-Object RouteMetric | Select-Object -First 1).NextHop"),
    };
    return readProcessOutput(QStringLiteral("powershell"), arguments, 3000)
        .then([](const std::optional<QByteArray> &output) -> std::optional<QString> {
            return output ? gatewayFromText(QString::fromLocal8Bit(*output)) : std::nullopt;
        });
#else
    QFile routes(QStringLiteral("/proc/net/route"));
    std::optional<QString> found;
    if (routes.open(QIODevice::ReadOnly))
        found = gatewayFromRouteTable(routes.readAll());
    return QtFuture::makeReadyFuture(found);
#endif
}

QStringList publicIpEndpoints()
{
    QStringList endpoints;
    const QString configured = qEnvironmentVariable("QUORVIX_IP_ENDPOINTS");
    for (const QString &entry : configured.split(u',')) {
        if (const QString base = entry.trimmed(); !base.isEmpty())
            endpoints << base;
    }
    if (endpoints.isEmpty())
        endpoints = {QStringLiteral("https://api.ipify.org"), QStringLiteral("https://ifconfig.me"),
                     QStringLiteral("https://ipinfo.io")};
    return endpoints;
}

QFuture<std::optional<QString>> publicIp(const QStringList &endpoints, int timeoutMs)
{
    QList<QUrl> urls;
    for (const QString &base : endpoints)
        urls << QUrl(base).resolved(QUrl(urls.isEmpty() ? QStringLiteral("/") : QStringLiteral("/ip")));
    return queryPublicIp(urls, timeoutMs);
}

} // namespace NetInfoService
