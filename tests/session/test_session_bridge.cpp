#include "session/app_state.h"
#include "session/session_bridge.h"
#include "support/loopback_session.h"
#include "support/pattern_stream.h"
#include "support/pty_pair.h"
#include "support/server_session.h"
#include "support/session_fixture.h"
#include "support/stream_peer.h"

#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using Direction = SessionBridge::Direction;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Every byte costs many times as much under AddressSanitizer: the same
// paths, with less data.
constexpr qint64 floodBytes = 16LL * 1024 * 1024;
#else
constexpr qint64 floodBytes = 100LL * 1024 * 1024;
#endif
constexpr int floodTimeoutMs = 240000;

const QString overflowLine = u"桥接：待转发到本通道的数据超过"_qs;
const QString stopLine = u"桥接已停止"_qs;

bool openSerial(AppState &state, const PtyPair &pty)
{
    scanFinds(state);
    state.selectPort(pty.path());
    state.toggleConnection();
    return QTest::qWaitFor([&] { return state.connected; }, 5000);
}

int countStartingWith(const AppState &state, const QString &prefix)
{
    int count = 0;
    for (const QString &text : sysTexts(state))
        count += text.startsWith(prefix) ? 1 : 0;
    return count;
}

// The bytes of the session's sent rows, in order.
QByteArray sentBytes(const AppState &state)
{
    QByteArray bytes;
    for (const LogLine &line : state.logs) {
        if (line.dir == LogDir::tx && line.data)
            bytes += *line.data;
    }
    return bytes;
}

// What the device end of the pty receives, up to `count` bytes, while the
// event loop keeps running.
QByteArray receiveFrom(const PtyPair &pty, qsizetype count, int timeoutMs = 5000)
{
    QByteArray got;
    const QDeadlineTimer deadline(timeoutMs);
    while (got.size() < count && !deadline.hasExpired()) {
        QTest::qWait(5);
        got += pty.receive(count - got.size(), 5);
    }
    return got;
}

// Whether `received` is `sent` with whole ranges taken out and nothing else
// changed: no byte altered, repeated or moved.
bool isSentWithRangesTakenOut(const QByteArray &sent, const QByteArray &received)
{
    constexpr qsizetype probe = 64;
    qsizetype j = 0;
    for (qsizetype i = 0; i < received.size();) {
        if (j < sent.size() && received[i] == sent[j]) {
            ++i;
            ++j;
            continue;
        }
        const qsizetype at = sent.indexOf(received.mid(i, probe), j);
        if (at < 0)
            return false;
        j = at;
    }
    return true;
}

} // namespace

class TestSessionBridge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    // A serial port and a TCP server bridged, each flooded by its peer at
    // once: every byte arrives at the other end, in order, both ways.
    void floodsBothWaysBetweenPtyAndTcpServer()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        AppState serial;
        QVERIFY(openSerial(serial, pty));
        AppState server;
        const quint16 port = openServer(server);
        QVERIFY(port != 0);
        const int client = StreamPeer::connectLoopback(port);
        QVERIFY(client >= 0);
        QTRY_COMPARE(server.clients().size(), 1);
        SessionBridge bridge(serial, server, Direction::both);

        const PatternStream toTcp(1);
        const PatternStream toPty(2);
        {
            StreamPeer device(pty.farEnd());
            StreamPeer remote(client);
            device.startReading(toPty, floodBytes);
            remote.startReading(toTcp, floodBytes);
            // Each writer keeps within what the bridge holds for a side
            // that lags behind, as the bytes of a protocol with its own
            // flow control would; the bridge never slows a session's reading.
            const qint64 window = SessionBridge::maxQueuedBytes / 2;
            device.startWriting(toTcp, floodBytes, &remote, window);
            remote.startWriting(toPty, floodBytes, &device, window);
            QTRY_VERIFY_WITH_TIMEOUT(device.readEnded() && remote.readEnded(), floodTimeoutMs);
            QVERIFY(remote.intact());
            QVERIFY(device.intact());
            QCOMPARE(remote.received(), floodBytes);
            QCOMPARE(device.received(), floodBytes);
        }
        ::close(client);

        for (const SessionBridge::Counters &way : {bridge.leftToRight(), bridge.rightToLeft()}) {
            QCOMPARE(way.forwarded, floodBytes);
            QCOMPARE(way.queued, 0);
            QCOMPARE(way.dropped, 0);
        }
        // Each side counts what it passed on as sent, in rows no longer than
        // those it receives.
        QCOMPARE(serial.txBytes, floodBytes);
        QCOMPARE(server.txBytes, floodBytes);
        for (const AppState *side : {&serial, &server}) {
            for (const LogLine &line : side->logs)
                QVERIFY(line.dir != LogDir::tx || line.data->size() <= AppState::maxFrameBytes);
        }
        QTRY_COMPARE(serial.rxBytes, floodBytes);
        QTRY_COMPARE(server.rxBytes, floodBytes);
    }

    // A target whose peer stops reading: its queue stays within the bound,
    // the oldest bytes go, counted, and its log says so once per overflow.
    void stalledTargetDropsTheOldestAndSaysSoOnce()
    {
        LoopbackSession source;
        LoopbackSession target;
        QVERIFY(source.open());
        QVERIFY(target.open());
        target.stall();
        SessionBridge bridge(source.state, target.state, Direction::forward);
        qint64 mostQueued = 0;
        connect(&bridge, &SessionBridge::countersChanged, this,
                [&] { mostQueued = std::max(mostQueued, bridge.leftToRight().queued); });

        // More than the queue, the link's backlog and the system's buffers hold.
        constexpr qint64 flood = 32LL * 1024 * 1024;
        const QByteArray sent = PatternStream(3).bytes(0, flood);
        source.peer->write(sent);
        QTRY_COMPARE_WITH_TIMEOUT(source.state.rxBytes, flood, 60000);
        const SessionBridge::Counters stalled = bridge.leftToRight();
        QCOMPARE(stalled.forwarded + stalled.queued + stalled.dropped, flood);
        QVERIFY(stalled.dropped > 0);
        QVERIFY(stalled.queued <= SessionBridge::maxQueuedBytes);
        QVERIFY(mostQueued <= SessionBridge::maxQueuedBytes);
        QCOMPARE(countStartingWith(target.state, overflowLine), 1);
        QCOMPARE(countStartingWith(source.state, overflowLine), 0);

        // Reading again, the peer gets every byte forwarded: the stream with
        // the dropped stretches taken out, ending in the newest bytes.
        target.peer->setReadBufferSize(0);
        target.received = target.peer->readAll();
        target.collect();
        QTRY_COMPARE_WITH_TIMEOUT(bridge.leftToRight().queued, 0, 30000);
        const qint64 forwarded = bridge.leftToRight().forwarded;
        QCOMPARE(forwarded + bridge.leftToRight().dropped, flood);
        QCOMPARE(target.receive(forwarded).size(), forwarded);
        QVERIFY(target.received.endsWith(sent.right(1024 * 1024)));
        QVERIFY(isSentWithRangesTakenOut(sent, target.received));
        QCOMPARE(target.state.txBytes, forwarded);

        // Once the queue has emptied, the next overflow is a new one.
        target.stall();
        source.peer->write(sent);
        QTRY_COMPARE_WITH_TIMEOUT(source.state.rxBytes, 2 * flood, 60000);
        QTRY_COMPARE(countStartingWith(target.state, overflowLine), 2);
    }

    // A closed target holds the bytes back without losing any, and takes them
    // in order once it is open again; its log shows them as sent.
    void closedTargetHoldsTheBytesUntilItOpens()
    {
        LoopbackSession source;
        QVERIFY(source.open());
        PtyPair pty;
        QVERIFY(pty.isValid());
        AppState serial;
        QVERIFY(openSerial(serial, pty));
        SessionBridge bridge(source.state, serial, Direction::forward);

        source.peer->write("first;");
        QCOMPARE(receiveFrom(pty, 6), QByteArray("first;"));

        serial.toggleConnection();
        QTRY_VERIFY(!serial.connected);
        const QByteArray held = PatternStream(4).bytes(0, 300 * 1024);
        for (qsizetype at = 0; at < held.size(); at += 1000)
            source.peer->write(held.mid(at, 1000));
        QTRY_COMPARE(source.state.rxBytes, 6 + held.size());
        QTRY_COMPARE(bridge.leftToRight().queued, held.size());
        QCOMPARE(bridge.leftToRight().forwarded, 6);
        QVERIFY(pty.receive(1, 100).isEmpty());

        serial.toggleConnection();
        QTRY_VERIFY(serial.connected);
        QCOMPARE(receiveFrom(pty, held.size()), held);
        QCOMPARE(bridge.leftToRight().forwarded, 6 + held.size());
        QCOMPARE(bridge.leftToRight().dropped, 0);
        QCOMPARE(sentBytes(serial), "first;" + held);
        QCOMPARE(serial.txBytes, 6 + held.size());
    }

    // A server has nowhere to send until the client its writes go to comes.
    void serverWaitsForItsClient()
    {
        LoopbackSession source;
        QVERIFY(source.open());
        AppState server;
        const quint16 port = openServer(server);
        QVERIFY(port != 0);
        SessionBridge bridge(source.state, server, Direction::forward);

        source.peer->write("for whoever comes");
        QTRY_COMPARE(bridge.leftToRight().queued, 17);
        QVERIFY(errTexts(server).isEmpty());

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(5000));
        QTRY_COMPARE(client.bytesAvailable(), 17);
        QCOMPARE(client.readAll(), QByteArray("for whoever comes"));
        QCOMPARE(bridge.leftToRight().forwarded, 17);
    }

    void forwardsOnlyTheWaysAsked_data()
    {
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<bool>("paused");
        QTest::newRow("both ways") << Direction::both << false;
        QTest::newRow("left to right") << Direction::forward << false;
        QTest::newRow("right to left") << Direction::backward << false;
        // Pausing is the display's: the bytes are passed on all the same.
        QTest::newRow("both ways, displays paused") << Direction::both << true;
    }

    void forwardsOnlyTheWaysAsked()
    {
        QFETCH(Direction, direction);
        QFETCH(bool, paused);
        LoopbackSession left;
        LoopbackSession right;
        QVERIFY(left.open());
        QVERIFY(right.open());
        left.collect();
        right.collect();
        if (paused) {
            left.state.togglePause();
            right.state.togglePause();
        }
        SessionBridge bridge(left.state, right.state, direction);
        QSignalSpy changes(&bridge, &SessionBridge::countersChanged);

        left.peer->write("from left");
        right.peer->write("from right!");
        const bool toRight = direction != Direction::backward;
        const bool toLeft = direction != Direction::forward;
        QTRY_COMPARE(bridge.leftToRight().forwarded + bridge.rightToLeft().forwarded,
                     (toRight ? 9 : 0) + (toLeft ? 11 : 0));
        QCOMPARE(right.receive(toRight ? 9 : 0), toRight ? QByteArray("from left") : QByteArray());
        QCOMPARE(left.receive(toLeft ? 11 : 0), toLeft ? QByteArray("from right!") : QByteArray());
        // The way not bridged wrote nothing: a write shows as sent at once.
        QCOMPARE(right.state.txBytes, toRight ? 9 : 0);
        QCOMPARE(left.state.txBytes, toLeft ? 11 : 0);
        QTRY_VERIFY(!changes.isEmpty());
    }

    void stoppingLeavesBothSessionsOpen_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("stop()") << false;
        QTest::newRow("bridge destroyed") << true;
    }

    void stoppingLeavesBothSessionsOpen()
    {
        QFETCH(bool, destroy);
        LoopbackSession left;
        LoopbackSession right;
        QVERIFY(left.open());
        QVERIFY(right.open());
        right.collect();
        auto bridge = std::make_unique<SessionBridge>(left.state, right.state, Direction::both);
        QSignalSpy stopped(bridge.get(), &SessionBridge::stopped);

        if (destroy)
            bridge.reset();
        else
            bridge->stop();
        for (const LoopbackSession *side : {&left, &right}) {
            QVERIFY(side->state.connected);
            QCOMPARE(countStartingWith(side->state, stopLine), 1);
            QVERIFY(hasSysLine(side->state, u"桥接已停止，本通道保持打开"_qs));
        }
        if (!destroy) {
            QCOMPARE(stopped.size(), 1);
            QVERIFY(!bridge->isRunning());
            bridge->stop();
            bridge.reset();
            QCOMPARE(countStartingWith(left.state, stopLine), 1);
        }

        // Both sessions carry on, each on its own.
        left.peer->write("no longer forwarded");
        QTRY_COMPARE(left.state.rxBytes, 19);
        QCOMPARE(right.state.txBytes, 0);
        right.state.send(u"still here"_qs);
        QCOMPARE(right.receive(10), QByteArray("still here"));
    }

    void aSessionThatGoesStopsTheBridge_data()
    {
        QTest::addColumn<bool>("leftGoes");
        QTest::addColumn<bool>("disposeOnly");
        QTest::newRow("left destroyed") << true << false;
        QTest::newRow("right destroyed") << false << false;
        QTest::newRow("right disposed") << false << true;
    }

    void aSessionThatGoesStopsTheBridge()
    {
        QFETCH(bool, leftGoes);
        QFETCH(bool, disposeOnly);
        auto left = std::make_unique<LoopbackSession>();
        auto right = std::make_unique<LoopbackSession>();
        QVERIFY(left->open());
        QVERIFY(right->open());
        SessionBridge bridge(left->state, right->state, Direction::both);
        QSignalSpy stopped(&bridge, &SessionBridge::stopped);
        std::unique_ptr<LoopbackSession> &going = leftGoes ? left : right;
        LoopbackSession &staying = leftGoes ? *right : *left;

        if (disposeOnly)
            going->state.dispose();
        else
            going.reset();
        QVERIFY(!bridge.isRunning());
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(countStartingWith(staying.state, stopLine), 1);
        QVERIFY(hasSysLine(staying.state, u"桥接已停止：另一端的会话已关闭，本通道保持打开"_qs));

        // What the remaining side receives goes nowhere, and stopping again
        // says nothing more.
        staying.peer->write("after");
        QTRY_COMPARE(staying.state.rxBytes, 5);
        bridge.stop();
        QCOMPARE(countStartingWith(staying.state, stopLine), 1);
        QVERIFY(staying.state.connected);
    }

    // A link that refuses every write (a datagram to a host name it will not
    // resolve): the bytes count as dropped and one line says why.
    void refusedWritesAreDroppedWithOneLine()
    {
        LoopbackSession source;
        QVERIFY(source.open());
        AppState udp;
        udp.settings.channel = ChannelKind::udp;
        udp.settings.network.udpHost = u"not-an-address"_qs;
        udp.settings.network.udpPort = 9;
        udp.toggleConnection();
        QTRY_VERIFY(udp.connected);
        SessionBridge bridge(source.state, udp, Direction::forward);

        for (int i = 0; i < 5; ++i) {
            source.peer->write("chunk");
            QTRY_COMPARE(bridge.leftToRight().dropped, 5 * (i + 1));
        }
        QCOMPARE(bridge.leftToRight().forwarded, 0);
        QCOMPARE(countStartingWith(udp, u"桥接转发失败：Invalid address: not-an-address"_qs), 1);
        QVERIFY(errTexts(udp).isEmpty());
        QCOMPARE(udp.txBytes, 0);
    }
};

QTEST_GUILESS_MAIN(TestSessionBridge)
#include "test_session_bridge.moc"
