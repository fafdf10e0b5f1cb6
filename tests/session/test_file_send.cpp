// Sending a file through the open channel: what arrives, progress, cancel,
// a peer that goes away, and the one line the log gets. Also the repeating
// quick commands, which live in the session too.
#include "session/app_state.h"
#include "support/loopback_session.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <random>

namespace {

// A file of `size` bytes of noise, kept while the object lives.
struct NoiseFile {
    // Stays open while the object lives, and QTemporaryFile removes the file with it, so keep the
    // object until the transfer has ended.
    QTemporaryFile file;
    QByteArray content;

    explicit NoiseFile(qsizetype size)
    {
        // The fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
        std::mt19937 noise(7);
        content.resize(size);
        for (char &byte : content)
            byte = static_cast<char>(noise());
        // A failed open is not reported here; path() is then empty.
        if (file.open()) {
            file.write(content);
            // QFile buffers writes, and sendFile() is given only the path, so bytes still in this
            // object's buffer would be lacking from what the sender reads.
            file.flush();
        }
    }
    QString path() const { return file.fileName(); }
};

// A 64 MB file under way to a peer that reads nothing.
struct StalledTransfer {
    LoopbackSession c;
    // Far more than the socket buffers on both sides take in, so the transfer is still under way
    // when a test cancels it or cuts the link.
    NoiseFile file{64 * 1024 * 1024};

    // Returns a bool instead of using QVERIFY, which can return only from a void function; callers
    // wrap the call in QVERIFY themselves.
    bool start()
    {
        if (!c.open())
            return false;
        // The peer has to stop reading before the first chunk leaves. Some bytes are still
        // confirmed afterwards, since the system's socket buffers accept them without the peer
        // reading.
        c.stall();
        c.state.sendFile(file.path());
        // Waiting for the first confirmed bytes means that the tests act on a transfer in motion,
        // not on one that is just being set up.
        return QTest::qWaitFor([&] { return c.state.fileSender.confirmed() > 0; }, 5000);
    }
};

// `from` is a count of system lines taken earlier, so the result is what was logged since. Error
// lines are not part of it.
QStringList linesAfter(const AppState &state, qsizetype from)
{
    return sysTexts(state).mid(from);
}

} // namespace

// Each test builds its own session, so the saved configuration is what could carry over between
// them. The transfer tests call sendFile() and let the event loop run until fileSender is
// inactive; the loop tests do the same with toggleQuickLoop() and isQuickLoopRunning(). Checks
// with QTRY wait for something that happens in the event loop, while plain QVERIFY checks demand
// that the state has changed by the time the call returns.
class TestFileSend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before each test function and each data row, so settings saved by one
    // do not reach the next.
    void init() { forgetSavedConfig(); }

    void fileArrivesWholeWithProgressToTheEnd()
    {
        LoopbackSession c;
        QVERIFY(c.open());
        c.collect();
        // 1 MiB + 123 is 256 chunks of 4096 bytes and a last one of 123, so the short tail is
        // covered too.
        NoiseFile file(1024 * 1024 + 123);
        // Connected before sendFile(), because the check of the first chunk needs the very first
        // signal.
        QSignalSpy progress(&c.state.fileSender, &FileSender::progressed);
        const qsizetype linesBefore = sysTexts(c.state).size();
        const qint64 txBefore = c.state.txBytes;

        c.state.sendFile(file.path());
        // sendFile() only starts the transfer; the chunks go out while the event loop runs in the
        // waits below.
        QVERIFY(c.state.fileSender.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!c.state.fileSender.isActive(), 20000);
        // The sender can be finished while the last bytes are still on their way to the peer,
        // hence a second wait on the receiving side.
        QTRY_COMPARE_WITH_TIMEOUT(c.received.size(), file.content.size(), 20000);
        QVERIFY(c.received == file.content);

        QVERIFY(!progress.isEmpty());
        // The signal carries the bytes done and then the total; at the end both equal the file
        // size.
        QCOMPARE(progress.last().at(0).toLongLong(), file.content.size());
        QCOMPARE(progress.last().at(1).toLongLong(), file.content.size());
        // Chunks of the channel's own size: 4 KiB on TCP.
        QCOMPARE(progress.first().at(0).toLongLong(), 4096);
        QCOMPARE(c.state.txBytes - txBefore, file.content.size());
        // Comparing the whole list proves that there is exactly one system line for the file, not
        // one per chunk.
        QCOMPARE(linesAfter(c.state, linesBefore),
                 QStringList{QStringLiteral("已发送文件 %1 · %2 字节")
                                 .arg(c.state.fileSender.fileName())
                                 .arg(file.content.size())});
    }

    void emptyFileSendsNothingAndSaysSo()
    {
        LoopbackSession c;
        QVERIFY(c.open());
        c.collect();
        NoiseFile file(0);
        c.state.sendFile(file.path());
        // An empty file has no chunk whose confirmation could end the transfer, yet it has to end
        // by itself and be logged as a success of 0 bytes.
        QTRY_VERIFY(!c.state.fileSender.isActive());
        QVERIFY(hasSysLine(c.state, QStringLiteral("已发送文件 %1 · 0 字节").arg(c.state.fileSender.fileName())));
    }

    void cancelStopsTheTransfer()
    {
        StalledTransfer t;
        QVERIFY(t.start());
        auto &c = t.c;
        // Against a full socket only a few chunks are read ahead of the link.
        QTest::qWait(100);
        const FileSender &sender = c.state.fileSender;
        // The difference is what has been handed to the channel but not confirmed. On TCP it may
        // reach maxInFlight chunks of 4096 bytes, however large the file is.
        QVERIFY(sender.handedOn() - sender.confirmed() <= FileSender::maxInFlight * c.state.fileChunkSize());
        c.state.cancelFileSend();
        QVERIFY(!c.state.fileSender.isActive());
        // Taken right after the cancel and compared again 100 ms later: a chunk still scheduled at
        // the time of the cancel would raise it.
        const qint64 handed = c.state.fileSender.handedOn();
        QVERIFY(handed < t.file.content.size());
        QVERIFY(hasSysLineStartingWith(c.state, QStringLiteral("已取消发送文件 ")));
        QTest::qWait(100);
        QCOMPARE(c.state.fileSender.handedOn(), handed);
        // Cancelling ends the file, not the connection.
        QVERIFY(c.state.connected);
    }

    void peerGoneStopsWithTheFailure()
    {
        StalledTransfer t;
        QVERIFY(t.start());
        auto &c = t.c;
        // abort() drops the connection at once without a regular close. The sender learns of it
        // through socket events, so the next check has to wait.
        c.peer->abort();
        QTRY_VERIFY_WITH_TIMEOUT(!c.state.fileSender.isActive(), 10000);
        QVERIFY(hasErrLineStartingWith(c.state, QStringLiteral("发送失败：")));
        QVERIFY(c.state.fileSender.handedOn() < t.file.content.size());
    }

    void closingTheChannelCancels()
    {
        StalledTransfer t;
        QVERIFY(t.start());
        auto &c = t.c;
        c.state.toggleConnection();
        // Checked without a wait: closing the channel must cancel the transfer before
        // toggleConnection() returns, and it logs the same line as cancelFileSend().
        QVERIFY(!c.state.fileSender.isActive());
        QVERIFY(hasSysLineStartingWith(c.state, QStringLiteral("已取消发送文件 ")));
    }

    void refusedWhenItCannotStart_data()
    {
        QTest::addColumn<bool>("connect");
        QTest::addColumn<QString>("line");
        QTest::newRow("not connected") << false << QStringLiteral("未连接，无法发送");
        // Only the start of the line is compared, as the reason that follows it comes from the
        // failed open.
        QTest::newRow("missing file") << true << QStringLiteral("发送失败：");
    }
    void refusedWhenItCannotStart()
    {
        QFETCH(bool, connect);
        QFETCH(QString, line);
        LoopbackSession c;
        if (connect)
            QVERIFY(c.open());
        // The path does not exist in either row, so the "not connected" row also shows that the
        // missing connection is reported even when the file could not be read.
        c.state.sendFile(QStringLiteral("/nonexistent/quorvix-file"));
        QVERIFY(!c.state.fileSender.isActive());
        QVERIFY(hasErrLineStartingWith(c.state, line));
    }

    void chunkSizeFollowsTheChannel_data()
    {
        QTest::addColumn<ChannelKind>("channel");
        QTest::addColumn<double>("mtu");
        QTest::addColumn<int>("baud");
        QTest::addColumn<qsizetype>("chunk");
        // A BLE write carries the MTU less 3 bytes of ATT header: 23 gives 20, and 247 gives 244.
        QTest::newRow("ble 23") << ChannelKind::ble << 23.0 << 0 << qsizetype(20);
        QTest::newRow("ble 247") << ChannelKind::ble << 247.0 << 0 << qsizetype(244);
        // The rows for other channels keep an MTU of 23 to show that it has no effect on them.
        QTest::newRow("udp") << ChannelKind::udp << 23.0 << 0 << qsizetype(4096);
        QTest::newRow("tcp server") << ChannelKind::tcpServer << 23.0 << 0 << qsizetype(4096);
        // About 50 ms on the wire per serial write.
        QTest::newRow("serial 115200") << ChannelKind::serial << 23.0 << 115200 << qsizetype(576);
        // With 10 bits per byte, 115200 baud moves 11520 bytes a second, or 576 in 50 ms. At 9600
        // baud that would be 48, so this row shows the lower bound of 64.
        QTest::newRow("serial 9600") << ChannelKind::serial << 23.0 << 9600 << qsizetype(64);
        // 50 ms would be 15000 bytes here; the upper bound of 4096 applies.
        QTest::newRow("serial 3M") << ChannelKind::serial << 23.0 << 3000000 << qsizetype(4096);
    }
    void chunkSizeFollowsTheChannel()
    {
        QFETCH(ChannelKind, channel);
        QFETCH(double, mtu);
        QFETCH(int, baud);
        // No channel is opened: the size follows from the settings alone.
        AppState state;
        state.settings.channel = channel;
        state.settings.ble.mtu = mtu;
        state.settings.serial.baud = baud;
        QTEST(state.fileChunkSize(), "chunk");
    }

    void quickCommandLoopRepeatsUntilStopped()
    {
        LoopbackSession c;
        QVERIFY(c.open());
        c.collect();
        // The command holds a backslash and an n, while the peer is expected to get a real line
        // feed, so the escape is expanded on sending.
        c.state.settings.quickCommands = {{QStringLiteral("tick"), QStringLiteral("T\\n"), false, true, 30}};
        c.state.toggleQuickLoop(0);
        QVERIFY(c.state.isQuickLoopRunning(0));
        QTRY_VERIFY_WITH_TIMEOUT(c.received.count("T\n") >= 3, 5000);
        c.state.toggleQuickLoop(0);
        QVERIFY(!c.state.isQuickLoopRunning(0));
        // Sends made before the stop may still be arriving; they are let in before the snapshot,
        // so that growth after it can only come from a loop that still runs.
        QTest::qWait(100);
        const QByteArray settled = c.received;
        QTest::qWait(150);
        QCOMPARE(c.received, settled);
    }

    void closingTheChannelStopsEveryLoop()
    {
        LoopbackSession c;
        QVERIFY(c.open());
        c.collect();
        c.state.settings.quickCommands = {{QStringLiteral("a"), QStringLiteral("A"), false, true, 30},
                                 {QStringLiteral("b"), QStringLiteral("B"), false, true, 30}};
        c.state.toggleQuickLoop(0);
        c.state.toggleQuickLoop(1);
        // Both loops must have sent something before the close, otherwise one that never got going
        // would pass as stopped.
        QTRY_VERIFY(c.received.contains('A') && c.received.contains('B'));
        c.state.toggleConnection();
        QVERIFY(!c.state.isQuickLoopRunning(0));
        QVERIFY(!c.state.isQuickLoopRunning(1));
    }

    void peerGoneStopsTheLoopAtItsNextTick()
    {
        LoopbackSession c;
        QVERIFY(c.open());
        c.collect();
        c.state.settings.quickCommands = {{QStringLiteral("a"), QStringLiteral("A"), false, true, 30}};
        c.state.toggleQuickLoop(0);
        c.peer->abort();
        // Two separate waits, since the loop may end later than the connection does.
        QTRY_VERIFY(!c.state.connected);
        QTRY_VERIFY(!c.state.isQuickLoopRunning(0));
    }

    void loopsFollowTheListAsItChanges()
    {
        LoopbackSession c;
        QVERIFY(c.open());
        c.collect();
        c.state.settings.quickCommands = {{QStringLiteral("a"), QStringLiteral("A"), false, true, 30},
                                 {QStringLiteral("b"), QStringLiteral("B"), false, true, 30},
                                 {QStringLiteral("c"), QStringLiteral("C"), false, true, 30}};
        c.state.toggleQuickLoop(2);
        c.state.removeQuickCommand(0);
        // The loop belongs to the command, not to its index: with entry 0 removed, "c" moves from
        // 2 to 1 and its loop moves along.
        QVERIFY(c.state.isQuickLoopRunning(1));
        QVERIFY(!c.state.isQuickLoopRunning(2));
        c.received.clear();
        QTRY_VERIFY(c.received.contains('C'));
        // "b" was never started, so a B would mean that the loop now sends the wrong entry.
        QVERIFY(!c.received.contains('B'));

        QuickCommand noLoop = c.state.settings.quickCommands.at(1);
        noLoop.loop = false;
        c.state.replaceQuickCommand(1, noLoop);
        QVERIFY(!c.state.isQuickLoopRunning(1));

        // A list replaced as a whole ends the loops that lost their command.
        c.state.toggleQuickLoop(0);
        // Changes the list directly, with no call that could stop the loop at once, so its end has
        // to be waited for.
        c.state.settings.quickCommands.clear();
        QTRY_VERIFY(!c.state.isQuickLoopRunning(0));
    }

    void loopStopsAfterARunOfFailedSends()
    {
        // A server with no client: every write of the loop is refused.
        AppState state;
        state.settings.channel = ChannelKind::tcpServer;
        state.settings.network.serverBind = QStringLiteral("127.0.0.1");
        // Port 0 lets the system pick a free one, which avoids clashes with other programs.
        state.settings.network.serverPort = 0;
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        state.settings.quickCommands = {{QStringLiteral("poll"), QStringLiteral("P"), false, true, 20}};
        state.toggleQuickLoop(0);
        QCOMPARE(state.runningQuickLoops(), QList<int>{0});

        QTRY_VERIFY(!state.isQuickLoopRunning(0));
        QVERIFY(state.runningQuickLoops().isEmpty());
        const QStringList lines = errTexts(state);
        // Each refused send logs a line of its own. The closing line below does not contain this
        // text, so it is not counted.
        QCOMPARE(lines.filter(QStringLiteral("发送失败：")).size(), AppState::maxQuickLoopFailures);
        // The 5 is written out here, so this text has to change together with
        // maxQuickLoopFailures.
        QCOMPARE(lines.last(), QStringLiteral("循环发送「poll」连续 5 次失败，已停止：没有已连接的客户端"));
        QVERIFY(state.connected); // the channel itself stays open
    }

    void aSuccessEndsTheRunOfFailures()
    {
        LoopbackSession c;
        QVERIFY(c.open());
        c.collect();
        c.state.settings.quickCommands = {{QStringLiteral("tick"), QStringLiteral("T"), false, true, 20}};
        c.state.toggleQuickLoop(0);
        // Waits for two sends more than the failure limit; a counter that also rose on successful
        // sends would have stopped the loop by then.
        QTRY_VERIFY_WITH_TIMEOUT(c.received.count('T') >= AppState::maxQuickLoopFailures + 2, 5000);
        QVERIFY(c.state.isQuickLoopRunning(0));
        QVERIFY(!hasSysLineStartingWith(c.state, QStringLiteral("循环发送")));
    }

    void droppedLinkStopsTheLoopSayingWhy()
    {
        LoopbackSession c;
        QVERIFY(c.open());
        c.state.settings.quickCommands = {{QStringLiteral("a"), QStringLiteral("A"), false, true, 30}};
        c.state.toggleQuickLoop(0);
        // An orderly close, unlike the abort() above; the loop's own reason must be the last error
        // logged.
        c.peer->close();
        QTRY_VERIFY(!c.state.isQuickLoopRunning(0));
        QCOMPARE(errTexts(c.state).last(), QStringLiteral("循环发送「a」已停止：通道未连接"));
    }

    void loopNeedsAnOpenChannel()
    {
        AppState state;
        state.toggleQuickLoop(0);
        QVERIFY(!state.isQuickLoopRunning(0));
        QVERIFY(hasErrLine(state, QStringLiteral("未连接，无法发送")));
    }
};

// Sockets and timers need an event loop but no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestFileSend)
#include "test_file_send.moc"
