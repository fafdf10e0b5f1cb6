#include "session/app_state.h"
#include "model/futures.h"
#include "support/future_wait.h"
#include "support/local_http_server.h"
#include "support/session_fixture.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString publicIpFailed = QStringLiteral("公网 IP 获取失败（无外网或被拦截）");

// Known interfaces and gateway in place of the machine's.
void feedProbes(AppState &state, const QList<NetIface> &found, const QString &hop = QStringLiteral("192.168.1.1"))
{
    state.interfaceProbe = [found] { return found; };
    state.gatewayProbe = [hop] { return QtFuture::makeReadyFuture(std::optional<QString>(hop)); };
}

void useEndpoints(const QStringList &bases)
{
    qputenv("QUORVIX_IP_ENDPOINTS", bases.join(u',').toUtf8());
}

} // namespace

class TestSessionNetInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        qputenv("QUORVIX_HOME", home_.path().toUtf8());
    }

    void init()
    {
        // A loopback port nobody listens on, in case a test forgets its own endpoints.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        useEndpoints({QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort())});
    }

    void startRefreshSeedsBindAddresses_data()
    {
        QTest::addColumn<QList<NetIface>>("found");
        QTest::addColumn<QStringList>("before"); // serverBind, localBind, udpGroup
        QTest::addColumn<QStringList>("after");
        const QList<NetIface> two = {{QStringLiteral("eth0"), QStringLiteral("192.168.1.5")},
                                     {QStringLiteral("eth1"), QStringLiteral("10.0.0.2")}};
        QTest::newRow("wildcard and empty fields take the first address")
            << two << QStringList{QStringLiteral("0.0.0.0"), QString(), QString()}
            << QStringList{QStringLiteral("192.168.1.5"), QStringLiteral("192.168.1.5"), QStringLiteral("239.255.0.1")};
        QTest::newRow("empty server bind is filled")
            << two << QStringList{QString(), QStringLiteral("10.0.0.2"), QStringLiteral("239.1.1.1")}
            << QStringList{QStringLiteral("192.168.1.5"), QStringLiteral("10.0.0.2"), QStringLiteral("239.1.1.1")};
        QTest::newRow("the user's own choices stay")
            << two
            << QStringList{QStringLiteral("192.168.1.9"), QStringLiteral("10.9.9.9"), QStringLiteral("239.1.1.1")}
            << QStringList{QStringLiteral("192.168.1.9"), QStringLiteral("10.9.9.9"), QStringLiteral("239.1.1.1")};
        QTest::newRow("no interfaces change nothing")
            << QList<NetIface>{} << QStringList{QStringLiteral("0.0.0.0"), QString(), QString()}
            << QStringList{QStringLiteral("0.0.0.0"), QString(), QString()};
    }
    void startRefreshSeedsBindAddresses()
    {
        QFETCH(QList<NetIface>, found);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);

        AppState state;
        // Construction only schedules the refresh, so these are in place when it runs.
        feedProbes(state, found);
        state.settings.network.serverBind = before.at(0);
        state.settings.network.localBind = before.at(1);
        state.settings.network.udpGroup = before.at(2);
        QSignalSpy changes(&state, &AppState::changed);
        QVERIFY(!state.netLoaded);

        QTRY_VERIFY(state.netLoaded);
        QCOMPARE(state.netIfaces, found);
        QCOMPARE(state.gateway, std::optional<QString>(QStringLiteral("192.168.1.1")));
        QCOMPARE((QStringList{state.settings.network.serverBind, state.settings.network.localBind, state.settings.network.udpGroup}), after);
        QVERIFY(!changes.isEmpty());
        QVERIFY(!state.dirty);
    }

    void failedRefreshChangesNothing()
    {
        AppState state;
        feedProbes(state, {{QStringLiteral("eth0"), QStringLiteral("192.168.1.5")}});
        state.gatewayProbe = [] { return failedFuture<std::optional<QString>>(MessageError(QStringLiteral("boom"))); };
        scanFinds(state);
        // The refreshes started at construction run first; the port scan
        // among them announces its own changes.
        QTest::qWait(50);
        QVERIFY(!state.netLoaded);
        QSignalSpy changes(&state, &AppState::changed);

        QCOMPARE(waitForError(state.refreshNetInfo()), std::nullopt);
        QVERIFY(!state.netLoaded);
        QVERIFY(state.netIfaces.isEmpty());
        QCOMPARE(state.settings.network.serverBind, QStringLiteral("0.0.0.0"));
        QCOMPARE(changes.size(), 0);
    }

    void startRefreshUsesTheMachinesInterfaces()
    {
        AppState state;
        QTRY_VERIFY(state.netLoaded);
        if (state.netIfaces.isEmpty())
            QCOMPARE(state.settings.network.serverBind, QStringLiteral("0.0.0.0"));
        else
            QCOMPARE(state.settings.network.serverBind, state.netIfaces.first().address);
        for (const NetIface &entry : state.netIfaces)
            QVERIFY(!QHostAddress(entry.address).isLoopback());
    }

    void fetchPublicIpStoresTheAnswer()
    {
        LocalHttpServer failing(500, "oops");
        LocalHttpServer answering(200, " 203.0.113.7 \n");
        useEndpoints({failing.baseUrl(), answering.baseUrl()});
        AppState state;
        QSignalSpy changes(&state, &AppState::changed);

        auto done = state.fetchPublicIp();
        QVERIFY(state.publicIpLoading);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(waitForError(done), std::nullopt);
        QCOMPARE(state.publicIp, std::optional<QString>(QStringLiteral("203.0.113.7")));
        QVERIFY(!state.publicIpLoading);
        QVERIFY(!hasSysLine(state, publicIpFailed));
    }

    void fetchPublicIpWithoutAnswerLogsAndForgets()
    {
        LocalHttpServer failing(404, "203.0.113.7");
        useEndpoints({failing.baseUrl(), failing.baseUrl(), failing.baseUrl()});
        AppState state;
        state.publicIp = QStringLiteral("198.51.100.1");

        QCOMPARE(waitForError(state.fetchPublicIp()), std::nullopt);
        QCOMPARE(state.publicIp, std::nullopt);
        QVERIFY(!state.publicIpLoading);
        QCOMPARE(sysTexts(state).count(publicIpFailed), 1);
        QCOMPARE(failing.requests().size(), 3);
    }

    void secondFetchWhileOneRunsAsksOnce()
    {
        LocalHttpServer held(200, "203.0.113.7", true);
        useEndpoints({held.baseUrl()});
        AppState state;

        auto first = state.fetchPublicIp();
        QTRY_COMPARE(held.requests().size(), 1);
        QSignalSpy changes(&state, &AppState::changed);
        QVERIFY(state.fetchPublicIp().isFinished());
        QCOMPARE(changes.size(), 0);

        held.release();
        QCOMPARE(waitForError(first), std::nullopt);
        QCOMPARE(state.publicIp, std::optional<QString>(QStringLiteral("203.0.113.7")));
        QCOMPARE(held.requests().size(), 1);
    }

private:
    QTemporaryDir home_;
};

QTEST_GUILESS_MAIN(TestSessionNetInfo)
#include "test_session_net_info.moc"
