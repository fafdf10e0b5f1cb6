// Exchange timing: sends paired with the frames that answer them, the reply
// time from the end of a send to the first byte of its reply, time-outs as
// rows of their own, and the statistics over them.
#include "codec/hex.h"
#include "session/app_state.h"
#include "session/exchange_stats.h"
#include "session/exchange_timing.h"
#include "support/session_fixture.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr std::chrono::microseconds ms{1000};

Modbus::Message tcp(const char *hex, Modbus::Role role)
{
    return Modbus::decodeTcp(QByteArray::fromHex(hex), role);
}

// A loopback peer on a thread of its own, so that the session's event loop
// cannot delay its answers: each chunk it receives it sends back after
// `delayMs`, or never when `delayMs` is negative. It notes how long each
// answer really waited: a loaded machine wakes its timer late.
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
    // From each chunk's arrival to its answer's write, in ms.
    QList<double> waits()
    {
        QMutexLocker lock(&mutex_);
        return waits_;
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
                const auto arrived = std::chrono::steady_clock::now();
                if (delayMs_ < 0)
                    return;
                QTimer::singleShot(delayMs_, Qt::PreciseTimer, socket, [this, socket, bytes, arrived] {
                    const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - arrived;
                    socket->write(bytes);
                    QMutexLocker lock(&mutex_);
                    waits_ << waited.count();
                });
            });
        });
        listening_.release();
        exec();
    }

private:
    int delayMs_;
    quint16 port_ = 0;
    QSemaphore listening_;
    QMutex mutex_;
    QList<double> waits_;
};

// A Modbus TCP request to write `value` to register 1; its echo is the response.
QString writeRegister(int transaction, int value)
{
    return QStringLiteral("%1 0000 0006 01 06 0001 %2").arg(transaction, 4, 16, QChar(u'0')).arg(value, 4, 16, QChar(u'0'));
}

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

// A session on a TCP client channel to `peer`, sending hex, cutting what it
// receives as `framing` and timing replies out after `timeoutMs`.
bool openTo(AppState &state, DelayedEchoPeer &peer, Framing framing, int timeoutMs)
{
    useTcpClient(state, peer.start());
    state.settings.send.hexSend = true;
    state.settings.receive.framing = framing;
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

    // The measured value, against a peer that answers 20 ms after each
    // request. The peer notes the wait it really made (its timer may wake
    // late on a loaded machine); the session's own wake-ups may be late too,
    // either way, so the readings' median is held to 2 ms of it and each
    // reading to the right order.
    void replyTimeFromALoopbackPeer()
    {
        DelayedEchoPeer peer(20);
        AppState state;
        QVERIFY(openTo(state, peer, Framing::modbusTcp, 1000));
        QList<double> deviations;
        // Waiting in an event loop, not in QTest's polling one: that sleeps
        // between its turns and would see the reply late.
        QSignalSpy frames(&state, &AppState::rxFrame);
        for (int i = 1; i <= 7; ++i) {
            QVERIFY(state.sendNow(writeRegister(i, 100 + i)));
            QVERIFY(frames.wait(5000));
            QCOMPARE(rxLines(state).size(), i);
            const LogLine reply = rxLines(state).last();
            QCOMPARE(reply.data, Hex::tryParse(writeRegister(i, 100 + i)));
            QCOMPARE(reply.cut, std::optional(LogLine::Cut::frame));
            QVERIFY2(reply.meaning.contains(u"从站 1"_qs), qPrintable(reply.meaning));
            QVERIFY(reply.replyMs);
            const double waited = peer.waits().at(i - 1);
            const QByteArray shown = QByteArray::number(*reply.replyMs) + " ms, the peer waited "
                                     + QByteArray::number(waited) + " ms";
            QVERIFY2(std::abs(*reply.replyMs - waited) < 10.0, shown);
            deviations << *reply.replyMs - waited;
        }
        std::sort(deviations.begin(), deviations.end());
        const double median = deviations.at(deviations.size() / 2);
        QVERIFY2(std::abs(median) <= 2.0, qPrintable(QString::number(median)));
        const ExchangeStats &stats = state.exchangeStats();
        QCOMPARE(stats.replies(), 7);
        QCOMPARE(stats.timeouts(), 0);
        QCOMPARE(stats.median(), [&] {
            QList<double> times;
            for (const LogLine &line : rxLines(state))
                times << *line.replyMs;
            std::sort(times.begin(), times.end());
            return std::optional(times.at(3));
        }());
        state.clearLogs();
        QCOMPARE(state.exchangeStats().exchanges(), 0);
    }

    void aSilentPeerGivesATimeOutRow()
    {
        DelayedEchoPeer peer(-1);
        AppState state;
        QVERIFY(openTo(state, peer, Framing::modbusTcp, 100));
        QVERIFY(state.sendNow(writeRegister(1, 1)));
        QTRY_VERIFY(hasErrLine(state, u"无应答：100 ms 内未收到回复"_qs));
        QCOMPARE(state.exchangeStats().timeouts(), 1);
        QCOMPARE(state.exchangeStats().replies(), 0);
    }

    // Rows cut by the idle gap are no messages: nothing is timed, as before.
    void theIdleGapTimesNothing()
    {
        DelayedEchoPeer peer(5);
        AppState state;
        QVERIFY(openTo(state, peer, Framing::idleGap, 100));
        QVERIFY(state.sendNow(u"AA 55"_qs));
        QTRY_COMPARE(rxLines(state).size(), 1);
        QVERIFY(!rxLines(state).first().replyMs);
        QTest::qWait(200);
        QCOMPARE(state.exchangeStats().exchanges(), 0);
        QVERIFY(!hasErrLineStartingWith(state, u"无应答"_qs));
    }

    void pausingForgetsTheWaitingSends()
    {
        DelayedEchoPeer peer(-1);
        AppState state;
        QVERIFY(openTo(state, peer, Framing::modbusTcp, 60));
        QVERIFY(state.sendNow(writeRegister(1, 1)));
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
