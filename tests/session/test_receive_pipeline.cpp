#include "codec/text_codec.h"
#include "session/app_state.h"
#include "session/log_text.h"
#include "support/ble_session_fixture.h"
#include "support/session_fixture.h"

#include <QElapsedTimer>
#include <QTest>

Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(Framing)

namespace {

QList<QByteArray> rxFrames(const AppState &state)
{
    QList<QByteArray> frames;
    for (const LogLine &line : state.logs) {
        if (line.dir == LogDir::rx)
            frames << line.data.value_or(QByteArray());
    }
    return frames;
}

} // namespace

class TestReceivePipeline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void chunksWithinTheGapMakeOneLine()
    {
        AppState state;
        for (int i = 0; i < 10; ++i) {
            state.onRxRaw(QByteArray(10, char('a' + i)));
            QTest::qWait(2);
        }
        QVERIFY(rxFrames(state).isEmpty()); // still gathering
        QTRY_COMPARE(rxFrames(state).size(), 1);
        QCOMPARE(rxFrames(state).first().size(), 100);
        QCOMPARE(state.rxBytes, 100);
        QCOMPARE(state.rxFrames, 1);
        QVERIFY(state.rxPending().isEmpty());
        QVERIFY(!state.rxFlushTimer().isActive());
    }

    void chunksAfterTheGapMakeTwoLines()
    {
        AppState state;
        state.onRxRaw("first");
        QTest::qWait(80);
        state.onRxRaw("second");
        QTRY_COMPARE(rxFrames(state), (QList<QByteArray>{"first", "second"}));
        QCOMPARE(state.rxFrames, 2);
    }

    // A frame is never closed before the idle gap has passed: a chunk that
    // comes a little under 25 ms after the last one still joins its frame.
    void aFrameNeverClosesBeforeTheGap()
    {
        AppState state;
        QElapsedTimer sinceLastChunk;
        qint64 closedAfterNs = -1;
        connect(&state, &AppState::changed, this, [&] {
            if (state.rxPending().isEmpty() && closedAfterNs < 0)
                closedAfterNs = sinceLastChunk.nsecsElapsed();
        });
        for (int trial = 0; trial < 20; ++trial) {
            closedAfterNs = -1;
            sinceLastChunk.start();
            state.onRxRaw("x");
            QTRY_VERIFY(closedAfterNs >= 0);
            QCOMPARE_GE(closedAfterNs, qint64(AppState::rxIdleGapMs) * 1000 * 1000);
        }
        QCOMPARE(state.rxFrames, 20);
    }

    void aSteadyStreamIsCutAtTheFrameLimit()
    {
        AppState state;
        const QByteArray chunk(100, 'z');
        for (int i = 0; i < 100; ++i)
            state.onRxRaw(chunk);
        // 10000 bytes without a pause: two full frames at once, the rest after the gap.
        QCOMPARE(rxFrames(state).size(), 2);
        QTRY_COMPARE(rxFrames(state).size(), 3);
        const auto frames = rxFrames(state);
        QCOMPARE(frames.at(0).size(), AppState::maxFrameBytes);
        QCOMPARE(frames.at(1).size(), AppState::maxFrameBytes);
        QCOMPARE(frames.at(2).size(), 10000 - 2 * AppState::maxFrameBytes);
        QCOMPARE(state.rxBytes, 10000);
    }

    void aFrameOfExactlyTheLimitIsOneLine()
    {
        AppState state;
        state.onRxRaw(QByteArray(AppState::maxFrameBytes - 1, 'a'));
        state.onRxRaw("b");
        QTRY_COMPARE(rxFrames(state).size(), 1);
        QCOMPARE(rxFrames(state).first().size(), AppState::maxFrameBytes);
        QTest::qWait(50);
        QCOMPARE(rxFrames(state).size(), 1);
    }

    // A character that reaches past the frame limit starts the next frame,
    // also when its bytes come in two reads.
    void theFrameLimitNeverSplitsACharacter_data()
    {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("character");
        QTest::addColumn<qsizetype>("firstFrame");
        const qsizetype limit = AppState::maxFrameBytes;
        QTest::newRow("utf-8") << TextEncoding::utf8 << u"温"_qs.toUtf8() << limit - 1;
        QTest::newRow("utf-8 four bytes") << TextEncoding::utf8 << u"😀"_qs.toUtf8() << limit - 1;
        QTest::newRow("gb18030") << TextEncoding::gb18030 << QByteArray::fromHex("CEC2") << limit - 1;
        QTest::newRow("gb18030 four bytes") << TextEncoding::gb18030 << QByteArray::fromHex("9439FC36") << limit - 1;
        QTest::newRow("ascii cuts at the limit") << TextEncoding::ascii << u"温"_qs.toUtf8() << limit;
    }
    void theFrameLimitNeverSplitsACharacter()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, character);
        QFETCH(qsizetype, firstFrame);
        AppState state;
        state.settings.receive.encoding = encoding;
        const QByteArray stream = QByteArray(AppState::maxFrameBytes - 1, 'a') + character + "b";
        state.onRxRaw(stream.first(AppState::maxFrameBytes));
        state.onRxRaw(stream.sliced(AppState::maxFrameBytes));
        QCOMPARE(rxFrames(state).size(), 1);
        QTRY_COMPARE(rxFrames(state).size(), 2);
        QCOMPARE(rxFrames(state).at(0).size(), firstFrame);
        QCOMPARE(rxFrames(state).at(0) + rxFrames(state).at(1), stream);
    }

    void lineRows_data()
    {
        QTest::addColumn<bool>("lineRows");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("atOnce");
        QTest::addColumn<QList<QByteArray>>("afterTheGap");
        using Frames = QList<QByteArray>;
        const QByteArray temperature = u"温度"_qs.toUtf8();
        const QByteArray longLine(AppState::maxFrameBytes + 10, 'x');
        QTest::newRow("off: idle-gap frames") << false << Frames{"one\ntwo\n"} << Frames{} << Frames{"one\ntwo\n"};
        QTest::newRow("line feeds") << true << Frames{"one\ntwo\nthr"} << Frames{"one\n", "two\n"}
                                    << Frames{"one\n", "two\n", "thr"};
        QTest::newRow("CR LF stays together") << true << Frames{"a\r", "\nb\r\n"} << Frames{"a\r\n", "b\r\n"}
                                              << Frames{"a\r\n", "b\r\n"};
        QTest::newRow("empty lines") << true << Frames{"\n\r\n"} << Frames{"\n", "\r\n"} << Frames{"\n", "\r\n"};
        QTest::newRow("line longer than the limit")
            << true << Frames{longLine + "\n"} << Frames{longLine.first(AppState::maxFrameBytes), "xxxxxxxxxx\n"}
            << Frames{longLine.first(AppState::maxFrameBytes), "xxxxxxxxxx\n"};
        QTest::newRow("character split across reads")
            << true << Frames{temperature.first(2), temperature.sliced(2) + "\nrest"} << Frames{temperature + "\n"}
            << Frames{temperature + "\n", "rest"};
        // A CR ends a line once what follows it shows it is no CR LF; the gap closes the last one.
        QTest::newRow("CR only") << true << Frames{"t:1\rt:2\r"} << Frames{"t:1\r"} << Frames{"t:1\r", "t:2\r"};
        QTest::newRow("CR CR LF is one ending") << true << Frames{"a\r\r\nb\r", "\r\n"}
                                                << Frames{"a\r\r\n", "b\r\r\n"} << Frames{"a\r\r\n", "b\r\r\n"};
        QTest::newRow("LF CR is one ending") << true << Frames{"t:1\n\rt:2\n\r", "t:3\n"}
                                             << Frames{"t:1\n\r", "t:2\n\r", "t:3\n"}
                                             << Frames{"t:1\n\r", "t:2\n\r", "t:3\n"};
        QTest::newRow("LF CR cut between reads") << true << Frames{"t:1\n", "\rt:2\n"} << Frames{"t:1\n", "\rt:2\n"}
                                                 << Frames{"t:1\n", "\rt:2\n"};
    }
    void lineRows()
    {
        QFETCH(bool, lineRows);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, afterTheGap);
        AppState state;
        state.settings.receive.framing = lineRows ? Framing::lines : Framing::idleGap;
        for (const QByteArray &chunk : chunks)
            state.onRxRaw(chunk);
        QTEST(rxFrames(state), "atOnce");
        QTRY_COMPARE(rxFrames(state), afterTheGap);
        QVERIFY(!state.rxFlushTimer().isActive());
        QCOMPARE(state.rxFrames, afterTheGap.size());
    }

    // A row happened when the read that brought its last byte was made,
    // however reads fall across chunks and rows. In `chunks`, '|' separates
    // the reads of one chunk; `readOf` numbers, from 1, the read that
    // stamps each row.
    void aRowTakesTheStampOfTheReadOfItsLastByte_data()
    {
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("rows");
        QTest::addColumn<QList<int>>("readOf");
        using Bytes = QList<QByteArray>;
        QTest::newRow("lines across reads") << Framing::lines << false << Bytes{"AB", "C\n|DE", "\n"}
                                            << Bytes{"ABC\n", "DE\n"} << QList<int>{2, 4};
        QTest::newRow("several lines in one read") << Framing::lines << false << Bytes{"A\nB\nC|D\n"}
                                                   << Bytes{"A\n", "B\n", "CD\n"} << QList<int>{1, 1, 2};
        QTest::newRow("CR LF split between reads") << Framing::lines << false << Bytes{"a\r|\nb\r\n"}
                                                   << Bytes{"a\r\n", "b\r\n"} << QList<int>{2, 2};
        QTest::newRow("idle gap") << Framing::idleGap << false << Bytes{"AB|CD", "EF"} << Bytes{"ABCDEF"}
                                  << QList<int>{3};
        QTest::newRow("Modbus TCP") << Framing::modbusTcp << true
                                    << Bytes{"0001000000|03018302", "00020000|0003018302"}
                                    << Bytes{"000100000003018302", "000200000003018302"} << QList<int>{2, 4};
    }
    void aRowTakesTheStampOfTheReadOfItsLastByte()
    {
        QFETCH(Framing, framing);
        QFETCH(bool, hex);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, rows);
        QFETCH(QList<int>, readOf);
        const auto stampOfRead = [](int read) { return qint64(1'000'000'000) + read * 1000; };
        AppState state;
        state.settings.receive.framing = framing;
        int reads = 0;
        for (const QByteArray &chunk : chunks) {
            QByteArray bytes;
            ChunkReads stamps;
            for (const QByteArray &read : chunk.split('|')) {
                bytes += hex ? QByteArray::fromHex(read) : read;
                stamps.append({bytes.size(), stampOfRead(++reads)});
            }
            state.onRxRaw(bytes, {}, stamps);
        }
        state.flushRx();
        QList<QByteArray> gotRows;
        QList<qint64> gotStamps;
        for (const LogLine &line : state.logs) {
            if (line.dir != LogDir::rx)
                continue;
            gotRows << (hex ? line.data->toHex() : *line.data);
            gotStamps << line.stamp;
        }
        QCOMPARE(gotRows, rows);
        QList<qint64> stamps;
        for (int read : readOf)
            stamps << stampOfRead(read);
        QCOMPARE(gotStamps, stamps);
    }

    // Each row reads as the device's line, whatever ending it printed.
    void lineRowsShowTheLineWithoutItsEnding()
    {
        AppState state;
        state.settings.receive.framing = Framing::lines;
        state.onRxRaw("t:1\rt:2\r\r\nt:3\n\rt:4\n");
        QTRY_COMPARE(rxFrames(state).size(), 4);
        QStringList shown;
        for (const LogLine &line : state.logs) {
            if (line.dir == LogDir::rx)
                shown << LogText::text(line, LogText::BodyFormat::of(state.settings.receive));
        }
        QCOMPARE(shown, (QStringList{u"t:1"_qs, u"t:2"_qs, u"t:3"_qs, u"t:4"_qs}));
    }

    // A character cut by the idle gap, at any of its bytes, shows once and
    // whole in the row where it is finished; no row shows a part of it.
    void aCharacterCutByTheGapShowsWhole_data()
    {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<bool>("ble");
        for (const bool ble : {false, true}) {
            const char *link = ble ? "BLE notifications 30 ms apart" : "idle gap";
            QTest::addRow("utf-8, %s", link) << TextEncoding::utf8 << ble;
            QTest::addRow("gb18030, %s", link) << TextEncoding::gb18030 << ble;
        }
    }
    void aCharacterCutByTheGapShowsWhole()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(bool, ble);
        const QString text = u"t温😀度:1"_qs;
        const QByteArray stream = TextCodec::encode(text, encoding);
        for (qsizetype cut = 1; cut < stream.size(); ++cut) {
            BleSession session;
            AppState &state = session.state;
            state.settings.receive.encoding = encoding;
            if (ble)
                QVERIFY(session.connect());
            const auto receive = [&](const QByteArray &bytes) {
                if (ble)
                    session.central->notifyValue(BleSession::device().id, gatt::uartTx, bytes);
                else
                    state.onRxRaw(bytes);
            };
            receive(stream.first(cut));
            QTest::qWait(ble ? 30 : 2 * AppState::rxIdleGapMs);
            receive(stream.sliced(cut));
            QTRY_VERIFY(state.rxPending().isEmpty() && !state.rxFlushTimer().isActive());
            QString shown;
            for (const QByteArray &frame : rxFrames(state)) {
                const QString row = TextCodec::display(frame, encoding);
                QVERIFY2(!row.contains(u'.'), qPrintable(QStringLiteral("cut %1: %2").arg(cut).arg(row)));
                shown += row;
            }
            QCOMPARE(shown, text);
            QCOMPARE(rxFrames(state).join(), stream);
        }
    }

    // A character never finished is shown as it came once the wait is over;
    // hex rows keep the frames the gap cut.
    void anUnfinishedCharacterIsNotLost_data()
    {
        QTest::addColumn<bool>("hexView");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::newRow("text rows") << false << QList<QByteArray>{"A", "\xE6\xB8"};
        QTest::newRow("hex rows") << true << QList<QByteArray>{"A\xE6\xB8"};
    }
    void anUnfinishedCharacterIsNotLost()
    {
        QFETCH(bool, hexView);
        AppState state;
        state.settings.receive.hexView = hexView;
        state.onRxRaw("A\xE6\xB8");
        QTRY_VERIFY(state.rxPending().isEmpty() && !state.rxFlushTimer().isActive());
        QTEST(rxFrames(state), "frames");
        QCOMPARE(state.rxBytes, 3);
    }

    void aNewSenderClosesThePendingFrame()
    {
        AppState state;
        state.settings.channel = ChannelKind::udp;
        state.onRxRaw("from a", QStringLiteral("127.0.0.1:1000"));
        state.onRxRaw("from b", QStringLiteral("127.0.0.1:2000"));
        QTRY_COMPARE(rxFrames(state).size(), 2);
        QCOMPARE(state.logs.at(1).source, std::optional(QStringLiteral("127.0.0.1:1000")));
        QCOMPARE(state.logs.at(2).source, std::optional(QStringLiteral("127.0.0.1:2000")));
    }

    void sourceIsTheChannelSummaryOrAbsent()
    {
        AppState state;
        state.settings.channel = ChannelKind::tcpClient;
        state.addRx("x", state.channelSummary());
        QCOMPARE(state.logs.back().source, std::optional(QStringLiteral("192.168.1.10:9000")));
        state.settings.app.showSourcePrefix = false;
        state.addRx("y", state.channelSummary());
        QCOMPARE(state.logs.back().source, std::nullopt);
    }

    void pausedInputLeavesNoTrace()
    {
        AppState state;
        state.togglePause();
        QVERIFY(state.paused);
        const auto linesBefore = state.logs.size();
        state.onRxRaw("PING");
        QTest::qWait(60);
        QCOMPARE(state.logs.size(), linesBefore);
        QCOMPARE(state.rxBytes, 0);
        QVERIFY(state.rxPending().isEmpty());
        QVERIFY(!state.rxFlushTimer().isActive());
    }

    void delayedClearIsStrictlyAfterTheLimit_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("rxLinesAfter");
        QTest::newRow("exactly the limit keeps the log") << 2000 << 2;
        QTest::newRow("one more clears first") << 2001 << 1;
    }
    void delayedClearIsStrictlyAfterTheLimit()
    {
        QFETCH(int, gapMs);
        QFETCH(int, rxLinesAfter);
        AppState state;
        QDateTime now(QDate(2024, 5, 1), QTime(9, 0));
        state.clock = [&now] { return now; };
        state.settings.receive.delayedClear = true;
        state.settings.receive.delayedClearMs = 2000;
        state.addRx("one", std::nullopt);
        now = now.addMSecs(gapMs);
        state.addRx("two", std::nullopt);
        QCOMPARE(rxFrames(state).size(), rxLinesAfter);
        QCOMPARE(state.lastRxAt, std::optional(now));
    }

    void clearOnReceiveKeepsOnlyTheNewestLine()
    {
        AppState state;
        state.settings.receive.clearOnReceive = true;
        state.addRx("one", std::nullopt);
        state.addRx("two", std::nullopt);
        QCOMPARE(state.logs.size(), 1u);
        QCOMPARE(state.logs.front().data, std::optional(QByteArray("two")));
        QCOMPARE(state.rxFrames, 2);
    }

    void trimKeepsTheNewestLines()
    {
        AppState state;
        state.logs.clear();
        state.settings.app.maxLines = 3;
        for (const char *text : {"L1", "L2", "L3", "L4"})
            state.addSys(QString::fromLatin1(text));
        QCOMPARE(sysTexts(state), (QStringList{QStringLiteral("L2"), QStringLiteral("L3"), QStringLiteral("L4")}));
        // A lowered limit takes effect with the next line.
        state.settings.app.maxLines = 1;
        QCOMPARE(state.logs.size(), 3u);
        state.addRx("rx", std::nullopt);
        QCOMPARE(state.logs.size(), 1u);
        QCOMPARE(state.rxFrames, 1);
    }

    void demoFrames()
    {
        AppState state;
        state.injectDemoRx();
        QCOMPARE(state.logs.back().data, std::optional(QByteArray::fromHex("AA55010000002A0D0A")));
        QCOMPARE(state.logs.back().source, std::optional(QStringLiteral("未选择端口")));
        for (int i = 2; i <= 256; ++i)
            state.injectDemoRx();
        QCOMPARE(state.logs.back().data, std::optional(QByteArray::fromHex("AA55000100002A0D0A")));
        QCOMPARE(state.rxFrames, 256);
        QCOMPARE(state.rxBytes, 256 * 9);

        state.settings.channel = ChannelKind::ble;
        state.togglePause(); // the demo ignores the pause
        state.injectDemoRx();
        QCOMPARE(state.logs.back().source, std::optional(QStringLiteral("BLE")));
        QCOMPARE(state.rxFrames, 257);
    }

    void clearLogsResetsCountersButNotTheRate()
    {
        AppState state;
        state.addRx("abc", std::nullopt);
        state.rxRate = 42.0;
        state.txBytes = 5;
        state.txFrames = 1;
        const auto lastRx = state.lastRxAt;
        state.clearLogs();
        QVERIFY(state.logs.empty());
        QCOMPARE(state.rxBytes + state.txBytes + state.rxFrames + state.txFrames, 0);
        QCOMPARE(state.rxRate, 42.0);
        QCOMPARE(state.lastRxAt, lastRx);
    }
};

QTEST_GUILESS_MAIN(TestReceivePipeline)
#include "test_receive_pipeline.moc"
