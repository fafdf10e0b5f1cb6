// Exchange timing: sends paired with the frames that answer them, the reply
// time from the end of a send to the first byte of its reply, time-outs as
// rows of their own, and the statistics over them.
#include "session/app_state.h"
#include "session/exchange_stats.h"
#include "session/exchange_timing.h"
#include "support/session_fixture.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

constexpr std::chrono::microseconds ms{1000};

Modbus::Message tcp(const char *hex, Modbus::Role role)
{
    return Modbus::decodeTcp(QByteArray::fromHex(hex), role);
}

// A loopback peer on a thread of its own, so that the session's event loop
// cannot delay its answers: each chunk it receives it sends back after
// `delayMs`, or never when `delayMs` is negative.
class DelayedEchoPeer : public QThread {
public:
    explicit DelayedEchoPeer(int delayMs) : delayMs_(delayMs) {}
    ~DelayedEchoPeer() override
    {
        quit();
        wait();
    }
    quint16 start()
    {
        QThread::start();
        listening_.acquire();
        return port_;
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        port_ = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            QTcpSocket *socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray bytes = socket->readAll();
                if (delayMs_ >= 0)
                    QTimer::singleShot(delayMs_, Qt::PreciseTimer, socket, [socket, bytes] { socket->write(bytes); });
            });
        });
        listening_.release();
        exec();
    }

private:
    int delayMs_;
    quint16 port_ = 0;
    QSemaphore listening_;
};

// Received lines, oldest first.
QList<LogLine> rxLines(const AppState &state)
{
    QList<LogLine> lines;
    for (const LogLine &line : state.logs) {
        if (line.dir == LogDir::rx)
            lines << line;
    }
    return lines;
}

// A session on a TCP client channel to `peer`, timing replies with `timeoutMs`.
bool openTo(AppState &state, DelayedEchoPeer &peer, int timeoutMs)
{
    useTcpClient(state, peer.start());
    state.settings.receive.replyTimeoutMs = timeoutMs;
    state.toggleConnection();
    return QTest::qWaitFor([&] { return state.connected; }, 5000);
}

} // namespace

class TestExchangeTiming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void statisticsReadTheSpreadOfReplyTimes_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("median");
        QTest::addColumn<double>("p99");
        QTest::addColumn<double>("maximum");
        QList<double> hundred;
        for (int i = 100; i >= 1; --i)
            hundred << i;
        QTest::newRow("1..100 in any order") << hundred << 1.0 << 50.0 << 99.0 << 100.0;
        QTest::newRow("one reply") << QList<double>{20.3} << 20.3 << 20.3 << 20.3 << 20.3;
        // Nearest rank: the median of two is the lower, p99 of two the higher.
        QTest::newRow("two") << QList<double>{5.0, 7.5} << 5.0 << 5.0 << 7.5 << 7.5;
        QTest::newRow("repeated times") << QList<double>{2.0, 2.0, 2.0, 9.0} << 2.0 << 2.0 << 9.0 << 9.0;
        // Kept to 0.1 ms.
        QTest::newRow("rounded to 0.1 ms") << QList<double>{0.04, 0.06} << 0.0 << 0.0 << 0.1 << 0.1;
    }

    void statisticsReadTheSpreadOfReplyTimes()
    {
        QFETCH(QList<double>, times);
        ExchangeStats stats;
        for (double time : times)
            stats.replied(time);
        stats.timedOut();
        QCOMPARE(stats.replies(), times.size());
        QCOMPARE(stats.timeouts(), 1);
        QCOMPARE(stats.exchanges(), times.size() + 1);
        QFETCH(double, minimum);
        QFETCH(double, median);
        QFETCH(double, p99);
        QFETCH(double, maximum);
        QCOMPARE(stats.minimum(), std::optional(minimum));
        QCOMPARE(stats.median(), std::optional(median));
        QCOMPARE(stats.p99(), std::optional(p99));
        QCOMPARE(stats.maximum(), std::optional(maximum));
    }

    void noRepliesGiveNoTimes()
    {
        ExchangeStats stats;
        stats.timedOut();
        QCOMPARE(stats.exchanges(), 1);
        QVERIFY(!stats.minimum() && !stats.median() && !stats.p99() && !stats.maximum());
        stats.replied(3);
        stats.reset();
        QCOMPARE(stats.exchanges(), 0);
        QVERIFY(!stats.maximum());
    }

    void repliesAnswerTheOldestWaitingSend()
    {
        ExchangeTiming timing;
        RxTime now = 1000 * ms;
        timing.clock = [&now] { return now; };
        timing.sent();
        now += 10 * ms;
        timing.sent();
        // The first byte counts, not when the frame closed; 0.1 ms resolution, cut down.
        QCOMPARE(timing.received(now + 5 * ms + RxTime(99)), std::optional(15.0));
        QCOMPARE(timing.received(now + 8 * ms + RxTime(160)), std::optional(8.1));
        QCOMPARE(timing.received(now + 9 * ms), std::nullopt);
        QCOMPARE(timing.stats().replies(), 2);
    }

    void aFrameBegunBeforeTheSendEndedIsNoReply()
    {
        ExchangeTiming timing;
        RxTime now = 1000 * ms;
        timing.clock = [&now] { return now; };
        const RxTime before = now - RxTime(1);
        timing.sent();
        QCOMPARE(timing.received(before), std::nullopt);
        QCOMPARE(timing.waiting(), 1);
        QCOMPARE(timing.received(now + 2 * ms), std::optional(2.0));
    }

    void modbusResponsesAnswerTheirOwnRequest()
    {
        ExchangeTiming timing;
        RxTime now{};
        timing.clock = [&now] { return now; };
        timing.sent(tcp("000100000006010300000002", Modbus::Role::request));
        now += 1 * ms;
        timing.sent(tcp("000200000006010300100001", Modbus::Role::request));
        // Transaction 2 answers first; a transaction nobody asked answers nothing.
        QCOMPARE(timing.received(now + 4 * ms, tcp("000200000005010302002A", Modbus::Role::response)),
                 std::optional(4.0));
        QCOMPARE(timing.received(now + 6 * ms, tcp("000300000005010302002A", Modbus::Role::response)), std::nullopt);
        QCOMPARE(timing.received(now + 6 * ms, tcp("00010000000701030400010002", Modbus::Role::response)),
                 std::optional(7.0));
        QCOMPARE(timing.waiting(), 0);
    }

    void unansweredSendsTimeOut()
    {
        ExchangeTiming timing;
        QSignalSpy timedOut(&timing, &ExchangeTiming::timedOut);
        timing.setTimeoutMs(40);
        timing.sent();
        timing.sent();
        QTRY_COMPARE(timedOut.count(), 2);
        QCOMPARE(timedOut.first().first().toInt(), 40);
        QCOMPARE(timing.stats().timeouts(), 2);
        QCOMPARE(timing.waiting(), 0);
        // A reply after the time-out answers nothing.
        QCOMPARE(timing.received(timing.clock()), std::nullopt);

        // Without a time-out a send waits for its reply however long it takes.
        timing.setTimeoutMs(0);
        timing.sent();
        QTest::qWait(100);
        QCOMPARE(timedOut.count(), 2);
        QCOMPARE(timing.waiting(), 1);
    }

    void waitingSendsStayBounded()
    {
        ExchangeTiming timing;
        QSignalSpy timedOut(&timing, &ExchangeTiming::timedOut);
        for (qsizetype i = 0; i <= ExchangeTiming::maxWaiting; ++i)
            timing.sent();
        QCOMPARE(timing.waiting(), ExchangeTiming::maxWaiting);
        QCOMPARE(timedOut.count(), 1);
        QCOMPARE(timing.stats().timeouts(), 1);
    }

    // The measured value, against a peer that answers 20 ms after each request.
    void replyTimeFromALoopbackPeer()
    {
        DelayedEchoPeer peer(20);
        AppState state;
        QVERIFY(openTo(state, peer, 1000));
        for (int i = 1; i <= 5; ++i) {
            QVERIFY(state.sendNow(u"ping "_qs + QString::number(i)));
            QTRY_COMPARE_WITH_TIMEOUT(rxLines(state).size(), i, 5000);
            const LogLine reply = rxLines(state).last();
            QCOMPARE(reply.data, std::optional((u"ping "_qs + QString::number(i)).toUtf8()));
            QVERIFY(reply.replyMs);
            QVERIFY2(*reply.replyMs >= 18.0 && *reply.replyMs <= 22.0, qPrintable(QString::number(*reply.replyMs)));
        }
        const ExchangeStats &stats = state.exchangeStats();
        QCOMPARE(stats.replies(), 5);
        QCOMPARE(stats.timeouts(), 0);
        QVERIFY(*stats.minimum() >= 18.0 && *stats.maximum() <= 22.0);
        state.clearLogs();
        QCOMPARE(state.exchangeStats().exchanges(), 0);
    }

    void aSilentPeerGivesATimeOutRow()
    {
        DelayedEchoPeer peer(-1);
        AppState state;
        QVERIFY(openTo(state, peer, 100));
        QVERIFY(state.sendNow(u"anyone?"_qs));
        QTRY_VERIFY(hasErrLine(state, u"无应答：100 ms 内未收到回复"_qs));
        QCOMPARE(state.exchangeStats().timeouts(), 1);
        QCOMPARE(state.exchangeStats().replies(), 0);
    }

    void withoutATimeOutNothingIsTimed()
    {
        DelayedEchoPeer peer(5);
        AppState state;
        QVERIFY(openTo(state, peer, 0));
        QVERIFY(state.sendNow(u"ping"_qs));
        QTRY_COMPARE(rxLines(state).size(), 1);
        QVERIFY(!rxLines(state).first().replyMs);
        QCOMPARE(state.exchangeStats().exchanges(), 0);
    }

    void pausingForgetsTheWaitingSends()
    {
        DelayedEchoPeer peer(-1);
        AppState state;
        QVERIFY(openTo(state, peer, 60));
        QVERIFY(state.sendNow(u"ping"_qs));
        QTRY_COMPARE(state.txFrames, 1);
        QTest::qWait(20); // the write is through; the time-out still 40 ms off
        state.togglePause();
        QTest::qWait(200);
        QCOMPARE(state.exchangeStats().timeouts(), 0);
        QVERIFY(!hasErrLineStartingWith(state, u"无应答"_qs));
    }
};

QTEST_MAIN(TestExchangeTiming)
#include "test_exchange_timing.moc"
