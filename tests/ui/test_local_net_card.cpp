// The local network card: the local, other and gateway rows from the session's
// network refresh, copying the local address, and the public-address row as
// a query asked of a loopback echo server runs and ends.
#include "support/refresh_wait.h"
#include "support/local_http_server.h"
#include "support/ui_session.h"

#include "ui/controls/mini_button.h"
#include "ui/controls/snack_bar.h"
#include "ui/local_net_card.h"

#include <QApplication>
#include <QClipboard>
#include <QPromise>
#include <QTest>

namespace {

const QString localRow = QStringLiteral("本机 IP");
const QString otherRow = QStringLiteral("其它网卡");
const QString gatewayRow = QStringLiteral("网关");
const QString publicRow = QStringLiteral("公网 IP");

void useEndpoint(const LocalHttpServer &server)
{
    qputenv("QUORVIX_IP_ENDPOINTS", server.baseUrl().toUtf8());
}

} // namespace

class TestLocalNetCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        forgetSavedConfig();
        keepPublicIpOnLoopback();
    }

    void waitsForTheFirstRefresh()
    {
        UiSession session;
        // The gateway answer is held, so the refresh has not finished.
        auto gateway = std::make_shared<QPromise<std::optional<QString>>>();
        session.state.gatewayProbe = [gateway] {
            gateway->start();
            return gateway->future();
        };
        auto *card = new LocalNetCard(session.state);
        ThemedWindow window(session.state, card);
        settleRefreshes();
        QCOMPARE(card->valueOf(localRow), u"获取中…"_qs);
        QVERIFY(!card->copyButton()->isVisible());
        QVERIFY(!card->showsRow(otherRow));
        QCOMPARE(card->valueOf(gatewayRow), u"—"_qs);
        QCOMPARE(card->valueOf(publicRow), u"未获取"_qs);
        QCOMPARE(card->publicButton()->label(), u"获取"_qs);

        gateway->addResult(std::optional<QString>(u"192.168.1.1"_qs));
        gateway->finish();
        QTRY_COMPARE(card->valueOf(localRow), u"192.168.1.20"_qs);
        QCOMPARE(card->valueOf(gatewayRow), u"192.168.1.1"_qs);
    }

    void nothingFound()
    {
        UiSession session({}, {});
        feedNet(session.state, {}, std::nullopt);
        auto *card = new LocalNetCard(session.state);
        ThemedWindow window(session.state, card);
        QTRY_VERIFY(session.state.netLoaded);
        QTRY_COMPARE(card->valueOf(localRow), u"未获取到"_qs);
        QVERIFY(!card->copyButton()->isVisible());
        QCOMPARE(card->localNote(), QString());
        QVERIFY(!card->showsRow(otherRow));
        QCOMPARE(card->valueOf(gatewayRow), u"—"_qs);
    }

    void showsTheRankedAddresses()
    {
        UiSession session;
        auto *card = new LocalNetCard(session.state);
        ThemedWindow window(session.state, card);
        QTRY_COMPARE(card->valueOf(localRow), u"192.168.1.20"_qs);
        QCOMPARE(card->localNote(), u"Ethernet"_qs);
        QVERIFY(card->copyButton()->isVisible());
        QCOMPARE(card->copyButton()->label(), u"复制"_qs);
        QVERIFY(card->showsRow(otherRow));
        QCOMPARE(card->valueOf(otherRow), u"172.20.0.1"_qs);
        QCOMPARE(card->valueOf(gatewayRow), u"192.168.1.1"_qs);
        QCOMPARE(card->refreshButton()->label(), u"刷新"_qs);
        QCOMPARE(card->refreshButton()->height(), 18);
        QCOMPARE(card->copyButton()->height(), 20);
    }

    void otherAddressesAreJoinedByTwoBlanks()
    {
        UiSession session({}, {{u"eth0"_qs, u"192.168.1.5"_qs},
                               {u"eth1"_qs, u"10.0.0.2"_qs},
                               {u"docker0"_qs, u"172.17.0.1"_qs}});
        auto *card = new LocalNetCard(session.state);
        ThemedWindow window(session.state, card);
        QTRY_COMPARE(card->valueOf(otherRow), u"10.0.0.2  172.17.0.1"_qs);
    }

    void copyPutsTheAddressOnTheClipboard()
    {
        UiSession session;
        auto *card = new LocalNetCard(session.state);
        ThemedWindow window(session.state, card);
        QTRY_VERIFY(card->copyButton()->isVisible());
        QApplication::clipboard()->clear();
        QTest::mouseClick(card->copyButton(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), u"192.168.1.20"_qs);
        auto *notice = window.findChild<SnackBar *>();
        QVERIFY(notice);
        QCOMPARE(notice->text(), u"已复制 192.168.1.20"_qs);
    }

    void refreshAsksAgain()
    {
        UiSession session;
        auto *card = new LocalNetCard(session.state);
        ThemedWindow window(session.state, card);
        QTRY_COMPARE(card->valueOf(localRow), u"192.168.1.20"_qs);
        feedNet(session.state, {{u"wlan0"_qs, u"10.10.0.7"_qs}}, u"10.10.0.1"_qs);
        QTest::mouseClick(card->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(card->valueOf(localRow), u"10.10.0.7"_qs);
        QCOMPARE(card->localNote(), u"wlan0"_qs);
        QCOMPARE(card->valueOf(gatewayRow), u"10.10.0.1"_qs);
        QVERIFY(!card->showsRow(otherRow));
    }

    void publicAddressQuery()
    {
        LocalHttpServer echo(200, "203.0.113.7\n", true);
        useEndpoint(echo);
        UiSession session;
        auto *card = new LocalNetCard(session.state);
        ThemedWindow window(session.state, card);
        QCOMPARE(card->publicButton()->label(), u"获取"_qs);

        QTest::mouseClick(card->publicButton(), Qt::LeftButton);
        QVERIFY(session.state.publicIpLoading);
        QTRY_COMPARE(card->valueOf(publicRow), u"查询中…"_qs);
        QCOMPARE(card->publicButton()->label(), u"获取"_qs);
        // A second press while the query runs asks nothing more.
        QTest::mouseClick(card->publicButton(), Qt::LeftButton);
        QTRY_COMPARE(echo.requests().size(), 1);

        echo.release();
        QTRY_COMPARE(card->valueOf(publicRow), u"203.0.113.7"_qs);
        QCOMPARE(card->publicButton()->label(), u"更新"_qs);
        QCOMPARE(echo.requests().size(), 1);
        QVERIFY(echo.requests().first().contains("User-Agent: Quorvix/1.0.1"));

        // Asking again keeps "更新" on the button while it runs.
        LocalHttpServer again(200, "198.51.100.4", true);
        useEndpoint(again);
        QTest::mouseClick(card->publicButton(), Qt::LeftButton);
        QTRY_COMPARE(card->valueOf(publicRow), u"查询中…"_qs);
        QCOMPARE(card->publicButton()->label(), u"更新"_qs);
        QTRY_COMPARE(again.requests().size(), 1);
        again.release();
        QTRY_COMPARE(card->valueOf(publicRow), u"198.51.100.4"_qs);
    }

    void publicAddressUnavailable()
    {
        LocalHttpServer echo(503, "busy");
        useEndpoint(echo);
        UiSession session;
        auto *card = new LocalNetCard(session.state);
        ThemedWindow window(session.state, card);
        QTest::mouseClick(card->publicButton(), Qt::LeftButton);
        QTRY_VERIFY(!session.state.publicIpLoading);
        QTRY_COMPARE(card->valueOf(publicRow), u"未获取"_qs);
        QCOMPARE(card->publicButton()->label(), u"获取"_qs);
        QVERIFY(hasErrLine(session.state, u"公网 IP 获取失败（无外网或被拦截）"_qs));
    }
};

QTEST_MAIN(TestLocalNetCard)
#include "test_local_net_card.moc"
