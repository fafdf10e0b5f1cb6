/*
 * Checks the network information of NetInfoService at two levels. Its parsing and ranking
 * functions are fed recorded or made-up text and lists, while the interface and gateway tests run
 * against the real system and compare its answer with those same functions. The public address
 * lookup talks to local HTTP servers built from Endpoint rows, and the requests they received show
 * which endpoints were asked. readProcessOutput is tested here too, with small shell scripts. The
 * endpoint variable is process-wide, so tests that change it put the earlier value back as their
 * last step.
 */
#include "probe/net_info_service.h"
#include "probe/process_output.h"
#include "support/local_http_server.h"

#include <QHostAddress>
#include <QSysInfo>
#include <QTest>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

using MaybeText = std::optional<QString>;
using MaybeBytes = std::optional<QByteArray>;

// One stand-in endpoint: a canned answer, a server that never answers, or a
// port where nobody listens.
struct Endpoint {
    // The default kind lets a row name just what differs. The status and body matter for endpoints
    // that answer; a refused one gets no server at all.
    enum Kind { answers, silent, refused } kind = answers;
    int status = 200;
    QByteArray body;
};

} // namespace

// The anonymous namespace is closed around this line because the macro specialises a Qt template
// and must stand at global scope.
Q_DECLARE_METATYPE(Endpoint)

namespace {

// Waits with qWait rather than blocking, so that the event loop keeps running and can deliver the
// network and process events the future may depend on. When the time is up it returns T{}, which
// for MaybeText equals "no address".
template <typename T> T resultOf(QFuture<T> future, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished() && !deadline.hasExpired())
        QTest::qWait(5);
    return future.isFinished() ? future.result() : T{};
}

// Keeps the order of the entries, which matters because the ranking tests compare whole lists.
QList<NetIface> ifaces(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QList<NetIface> list;
    for (const auto &[name, address] : entries)
        list.append({QString::fromUtf8(name), QString::fromUtf8(address)});
    return list;
}

// Lets the system pick a free port by listening on it. The listener closes when probe goes out of
// scope, so a connection to the returned port is refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class TestNetInfoService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Anything that falls back to the built-in services meets a closed loopback port instead.
        qputenv("QUORVIX_IP_ENDPOINTS", QStringLiteral("http://127.0.0.1:%1").arg(closedPort()).toUtf8());
    }

    // The private part of 172.x runs from 172.16 to 172.31, so the rows sit on both sides of both
    // borders.
    void isPrivate_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("expected");
        QTest::newRow("10/8") << QStringLiteral("10.0.0.1") << true;
        QTest::newRow("172.15 below the block") << QStringLiteral("172.15.0.1") << false;
        QTest::newRow("172.16 first of the block") << QStringLiteral("172.16.0.1") << true;
        QTest::newRow("172.31 last of the block") << QStringLiteral("172.31.255.255") << true;
        QTest::newRow("172.32 above the block") << QStringLiteral("172.32.0.1") << false;
        QTest::newRow("192.168/16") << QStringLiteral("192.168.1.20") << true;
        QTest::newRow("192.169 is public") << QStringLiteral("192.169.0.1") << false;
        QTest::newRow("public") << QStringLiteral("203.0.113.7") << false;
        // Starting like a private address is not enough: exactly four numeric parts are required,
        // so this and the two rows after it are not private.
        QTest::newRow("three parts") << QStringLiteral("10.0.0") << false;
        QTest::newRow("five parts") << QStringLiteral("10.0.0.1.5") << false;
        QTest::newRow("not a number") << QStringLiteral("10.0.x.1") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void isPrivate()
    {
        QFETCH(QString, address);
        QFETCH(bool, expected);
        QCOMPARE(NetInfoService::isPrivate(address), expected);
    }

    // The order has four ranks: physical adapters with a private address, virtual ones with a
    // private address, physical ones with a public address, and virtual ones with a public
    // address. The name tells whether an adapter is virtual.
    void rankInterfaces_data()
    {
        QTest::addColumn<QList<NetIface>>("given");
        QTest::addColumn<QList<NetIface>>("expected");
        QTest::newRow("physical adapter before WSL switch")
            << ifaces({{"vEthernet (WSL)", "172.20.0.1"}, {"Ethernet", "192.168.1.20"}})
            << ifaces({{"Ethernet", "192.168.1.20"}, {"vEthernet (WSL)", "172.20.0.1"}});
        QTest::newRow("public physical behind private physical")
            << ifaces({{"eth0", "203.0.113.5"}, {"wlan0", "10.0.0.7"}})
            << ifaces({{"wlan0", "10.0.0.7"}, {"eth0", "203.0.113.5"}});
        // Given in a mixed order so that each entry has to move. The private VMnet8 comes before
        // the public eth0, which shows that the kind of address weighs more than the kind of
        // adapter.
        QTest::newRow("all four ranks")
            << ifaces({{"docker0", "8.8.8.8"},
                       {"eth0", "1.2.3.4"},
                       {"VMware Network Adapter VMnet8", "192.168.56.1"},
                       {"eth1", "192.168.1.2"}})
            << ifaces({{"eth1", "192.168.1.2"},
                       {"VMware Network Adapter VMnet8", "192.168.56.1"},
                       {"eth0", "1.2.3.4"},
                       {"docker0", "8.8.8.8"}});
        QTest::newRow("equal ranks keep the system order")
            << ifaces({{"Loopback Pseudo", "10.2.2.2"}, {"eth0", "192.168.1.2"}, {"Virtual a", "10.1.1.1"},
                       {"eth1", "10.0.0.2"}})
            << ifaces({{"eth0", "192.168.1.2"}, {"eth1", "10.0.0.2"}, {"Loopback Pseudo", "10.2.2.2"},
                       {"Virtual a", "10.1.1.1"}});
    }
    void rankInterfaces()
    {
        QFETCH(QList<NetIface>, given);
        QFETCH(QList<NetIface>, expected);
        QCOMPARE(NetInfoService::rankInterfaces(given), expected);
    }

    // Runs on whatever interfaces the machine has, so it checks properties and no fixed values;
    // with no interface the loop has nothing to check and the test still passes.
    void systemInterfacesAreRankedIpv4Only()
    {
        const QList<NetIface> found = NetInfoService::interfaces();
        for (const NetIface &entry : found) {
            const QHostAddress address(entry.address);
            QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
            QVERIFY2(!address.isLoopback() && !address.isLinkLocal(), qPrintable(entry.address));
            QVERIFY(!entry.name.isEmpty());
        }
        // Ranking a ranked list must change nothing, since equal ranks keep their order; a
        // difference here means that interfaces() returned an unranked list.
        QCOMPARE(NetInfoService::rankInterfaces(found), found);
    }

    void gatewayFromRouteTable_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<MaybeText>("expected");
        const QByteArray head = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
        // Two rows have destination 0 and so are default routes; wlan0 wins with metric 100
        // against 600. The docker0 row has metric 0 but leads to one network, so it must not be
        // considered.
        QTest::newRow("lowest metric of several defaults")
            << head + "eth0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                      "wlan0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                      "wlan0\t0000000A\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                      "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
            << MaybeText(QStringLiteral("10.0.0.1"));
        // The lowest flag bit marks a route that is up. Flags 0002 lack it, so eth0 loses despite
        // its metric of 0, and eth1 gives 010200C0, which is 192.0.2.1.
        QTest::newRow("route that is down is passed over")
            << head + "eth0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
                      "eth1\t00000000\t010200C0\t0003\t0\t0\t50\t00000000\t0\t0\t0\n"
            << MaybeText(QStringLiteral("192.0.2.1"));
        QTest::newRow("no default route")
            << head + "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n" << MaybeText();
        // The metric decides before the gateway is looked at: tun0 wins with 0, and its gateway of
        // 0 means that there is none. The search must not go on to eth0.
        QTest::newRow("best default has no next hop")
            << head + "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"
                      "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
            << MaybeText();
        QTest::newRow("header only") << head << MaybeText();
        QTest::newRow("empty") << QByteArray() << MaybeText();
    }
    void gatewayFromRouteTable()
    {
        if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
            QSKIP("the recorded tables come from a little-endian kernel");
        QFETCH(QByteArray, table);
        QFETCH(MaybeText, expected);
        QCOMPARE(NetInfoService::gatewayFromRouteTable(table), expected);
    }

    // Ties the live query to the parser tested above: gateway() must return what the parser makes
    // of the kernel's current table.
    void systemGatewayIsTheRouteTables()
    {
        std::ifstream file("/proc/net/route");
        if (!file)
            QSKIP("no /proc/net/route here");
        // Files under /proc report a size of 0, so the text is read up to the end of the stream
        // and not by its size.
        std::stringstream text;
        text << file.rdbuf();
        const QByteArray table = QByteArray::fromStdString(text.str());
        QCOMPARE(resultOf(NetInfoService::gateway()), NetInfoService::gatewayFromRouteTable(table));
    }

    void gatewayFromText_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<MaybeText>("expected");
        QTest::newRow("address with CR LF")
            << QStringLiteral(" 192.168.1.1\r\n") << MaybeText(QStringLiteral("192.168.1.1"));
        QTest::newRow("no next hop") << QStringLiteral("0.0.0.0\r\n") << MaybeText();
        QTest::newRow("nothing printed") << QString() << MaybeText();
        QTest::newRow("blank lines") << QStringLiteral("\r\n \r\n") << MaybeText();
    }
    void gatewayFromText()
    {
        QFETCH(QString, printed);
        QFETCH(MaybeText, expected);
        QCOMPARE(NetInfoService::gatewayFromText(printed), expected);
    }

    // The output comes back byte for byte, with blanks and line ends kept, and a non-zero exit
    // code does not spoil it. A crash, a program that cannot be started and a time-out give no
    // value at all.
    void readProcessOutput_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<MaybeBytes>("expected");
        const QString sh = QStringLiteral("sh");
        auto script = [](const char *text) { return QStringList{QStringLiteral("-c"), QString::fromUtf8(text)}; };
        QTest::newRow("prints and exits") << sh << script("printf ' 10.0.0.1\\n'") << MaybeBytes(" 10.0.0.1\n");
        QTest::newRow("exit code does not matter") << sh << script("echo x; exit 3") << MaybeBytes("x\n");
        // The shell kills itself through $$ after printing, so there is output when it dies; that
        // partial output must be dropped.
        QTest::newRow("crash") << sh << script("echo partial; kill -9 $$") << MaybeBytes();
        QTest::newRow("missing program") << QStringLiteral("/nonexistent/quorvix-no-such-tool") << QStringList{}
                                         << MaybeBytes();
        QTest::newRow("outlives its time-out")
            << QStringLiteral("sleep") << QStringList{QStringLiteral("30")} << MaybeBytes();
    }
    void readProcessOutput()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(MaybeBytes, expected);
        // The leading :: is needed because this test function has the same name and would hide the
        // free function.
        auto future = ::readProcessOutput(program, arguments, 1500);
        // The 15 seconds lie between the limit of 1.5 seconds and the 30 seconds of the sleep row,
        // so finishing in time proves that the limit ended the wait and not the program itself.
        QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 15000);
        QCOMPARE(future.result(), expected);
    }

    void publicIpEndpoints_data()
    {
        QTest::addColumn<QByteArray>("configured");
        QTest::addColumn<QStringList>("expected");
        // Entries are trimmed and empty ones dropped, so the blank between two commas and the
        // trailing comma add no endpoint.
        QTest::newRow("list with blanks")
            << QByteArray(" http://127.0.0.1:1 , ,http://127.0.0.1:2,")
            << QStringList{QStringLiteral("http://127.0.0.1:1"), QStringLiteral("http://127.0.0.1:2")};
        QTest::newRow("single")
            << QByteArray("http://127.0.0.1:3") << QStringList{QStringLiteral("http://127.0.0.1:3")};
    }
    void publicIpEndpoints()
    {
        QFETCH(QByteArray, configured);
        QFETCH(QStringList, expected);
        const QByteArray saved = qgetenv("QUORVIX_IP_ENDPOINTS");
        qputenv("QUORVIX_IP_ENDPOINTS", configured);
        QCOMPARE(NetInfoService::publicIpEndpoints(), expected);
        qputenv("QUORVIX_IP_ENDPOINTS", saved);
    }

    void builtInEndpointsAreThreeHttpsServices()
    {
        const QByteArray saved = qgetenv("QUORVIX_IP_ENDPOINTS");
        // An empty value and a list of nothing but blanks both leave no usable entry, and in both
        // cases the built-in list must be used.
        for (const QByteArray &unset : {QByteArray(), QByteArray(" , ")}) {
            qputenv("QUORVIX_IP_ENDPOINTS", unset);
            const QStringList endpoints = NetInfoService::publicIpEndpoints();
            QCOMPARE(endpoints.size(), 3);
            for (const QString &endpoint : endpoints)
                QCOMPARE(QUrl(endpoint).scheme(), QStringLiteral("https"));
        }
        qputenv("QUORVIX_IP_ENDPOINTS", saved);
    }

    void publicIp_data()
    {
        QTest::addColumn<QList<Endpoint>>("endpoints");
        QTest::addColumn<MaybeText>("expected");
        QTest::addColumn<int>("asked"); // endpoints reached before the answer
        const QByteArray longBody(64, '1');
        // The first answer fails by its status, the second by its length of 64 characters, and the
        // third is accepted once the blanks around it are trimmed.
        QTest::newRow("error, oversized page, then padded address")
            << QList<Endpoint>{{Endpoint::answers, 500, "203.0.113.1"}, {Endpoint::answers, 200, longBody},
                               {Endpoint::answers, 200, " 203.0.113.7 \n"}}
            << MaybeText(QStringLiteral("203.0.113.7")) << 3;
        QTest::newRow("first answer wins")
            << QList<Endpoint>{{Endpoint::answers, 200, "198.51.100.1"}, {Endpoint::answers, 200, "198.51.100.2"}}
            << MaybeText(QStringLiteral("198.51.100.1")) << 1;
        QTest::newRow("63 characters are accepted")
            << QList<Endpoint>{{Endpoint::answers, 200, QByteArray(63, 'a')}}
            << MaybeText(QString(63, u'a')) << 1;
        // The literal is split because a hex escape takes in as many hex digits as follow;
        // unsplit, the 1 of the address would become part of \xfe.
        QTest::newRow("malformed UTF-8 is a failure")
            << QList<Endpoint>{{Endpoint::answers, 200, "\xff\xfe" "1.2.3.4"}, {Endpoint::answers, 200, "1.2.3.4"}}
            << MaybeText(QStringLiteral("1.2.3.4")) << 2;
        QTest::newRow("refused and silent endpoints are passed over")
            << QList<Endpoint>{{Endpoint::refused}, {Endpoint::silent}, {Endpoint::answers, 200, "203.0.113.9"}}
            << MaybeText(QStringLiteral("203.0.113.9")) << 3;
        // A body of blanks is empty after trimming and counts as a failure, just like an error
        // status with a well-formed address in its body.
        QTest::newRow("all failing")
            << QList<Endpoint>{{Endpoint::answers, 500, "1.2.3.4"}, {Endpoint::answers, 200, " \n"},
                               {Endpoint::answers, 404, "1.2.3.4"}}
            << MaybeText() << 3;
    }
    void publicIp()
    {
        QFETCH(QList<Endpoint>, endpoints);
        QFETCH(MaybeText, expected);
        QFETCH(int, asked);

        // Index i stands for the same endpoint here and in the table, so a refused one is held by
        // a null pointer; without it the comparison with asked would be shifted. The vector also
        // keeps the servers alive until their requests have been read.
        std::vector<std::unique_ptr<LocalHttpServer>> servers;
        QStringList bases;
        for (const Endpoint &endpoint : endpoints) {
            if (endpoint.kind == Endpoint::refused) {
                servers.push_back(nullptr);
                bases << QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
                continue;
            }
            servers.push_back(std::make_unique<LocalHttpServer>(endpoint.status, endpoint.body,
                                                                endpoint.kind == Endpoint::silent));
            bases << servers.back()->baseUrl();
        }

        // A short limit, so the silent endpoint is abandoned quickly.
        QCOMPARE(resultOf(NetInfoService::publicIp(bases, 1500)), expected);

        for (std::size_t i = 0; i < servers.size(); ++i) {
            if (!servers[i])
                continue;
            const auto &requests = servers[i]->requests();
            // Endpoints before asked must have had exactly one request and the later ones none,
            // which shows that they are tried in order, without repeats, and that the search stops
            // at the first good answer.
            QCOMPARE(requests.size(), static_cast<int>(i) < asked ? 1 : 0);
            if (requests.isEmpty())
                continue;
            // The path depends on the position in the list: the first endpoint is asked for /, the
            // later ones for /ip.
            QVERIFY2(requests.first().startsWith(i == 0 ? "GET / HTTP/1.1\r\n" : "GET /ip HTTP/1.1\r\n"),
                     requests.first().constData());
            QVERIFY(requests.first().contains("\r\nUser-Agent: Quorvix/1.0.1"));
        }
    }
};

QTEST_GUILESS_MAIN(TestNetInfoService)
#include "test_net_info_service.moc"
