#include "session/app_state.h"
#include "support/loopback_session.h"

#include <QTest>

Q_DECLARE_METATYPE(LineEnding)
Q_DECLARE_METATYPE(CrcMode)
Q_DECLARE_METATYPE(CrcPlacement)
Q_DECLARE_METATYPE(TextEncoding)

using Connected = LoopbackSession;

class TestTransmitPipeline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void peerReceivesExactlyThePayload_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<LineEnding>("ending");
        QTest::addColumn<CrcMode>("crc");
        QTest::addColumn<CrcPlacement>("placement");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("swap");
        QTest::addColumn<QByteArray>("expected");
        const auto append = CrcPlacement::append;
        const auto insert = CrcPlacement::insert;
        QTest::newRow("escapes and CRLF") << QStringLiteral("AT\\r\\n") << false << LineEnding::crlf << CrcMode::none
                                          << append << 0 << false << QByteArray::fromHex("41540D0A0D0A");
        QTest::newRow("other escapes stay") << QStringLiteral("a\\tb") << false << LineEnding::none << CrcMode::none
                                            << append << 0 << false << QByteArray("a\\tb");
        QTest::newRow("utf-8 text and LF") << QStringLiteral("温度") << false << LineEnding::lf << CrcMode::none
                                           << append << 0 << false << QByteArray("温度\n");
        QTest::newRow("blank text with LF") << QStringLiteral("  ") << false << LineEnding::lf << CrcMode::none
                                            << append << 0 << false << QByteArray("  \n");
        QTest::newRow("hex ignores line ending") << QStringLiteral("01 02") << true << LineEnding::crlf << CrcMode::none
                                                 << append << 0 << false << QByteArray::fromHex("0102");
        QTest::newRow("invalid hex goes as text") << QStringLiteral("hello") << true << LineEnding::none
                                                  << CrcMode::none << append << 0 << false << QByteArray("hello");
        QTest::newRow("modbus appended swapped") << QStringLiteral("01 03 00 00 00 01") << true << LineEnding::none
                                                 << CrcMode::crc16Modbus << append << 0 << true
                                                 << QByteArray::fromHex("010300000001840A");
        QTest::newRow("sum8 inserted at 1") << QStringLiteral("0102") << true << LineEnding::none << CrcMode::sum8
                                            << insert << 1 << false << QByteArray::fromHex("010302");
        QTest::newRow("sum8 inserted at 99") << QStringLiteral("0102") << true << LineEnding::none << CrcMode::sum8
                                             << insert << 99 << false << QByteArray::fromHex("010203");
        QTest::newRow("sum8 inserted at -5") << QStringLiteral("0102") << true << LineEnding::none << CrcMode::sum8
                                             << insert << -5 << false << QByteArray::fromHex("030102");
        QTest::newRow("crc over text and ending") << QStringLiteral("A") << false << LineEnding::cr << CrcMode::xor8
                                                  << append << 0 << false << QByteArray::fromHex("410D4C");
    }
    void peerReceivesExactlyThePayload()
    {
        QFETCH(QString, text);
        QFETCH(bool, hex);
        QFETCH(LineEnding, ending);
        QFETCH(CrcMode, crc);
        QFETCH(CrcPlacement, placement);
        QFETCH(int, offset);
        QFETCH(bool, swap);
        QFETCH(QByteArray, expected);

        Connected c;
        QVERIFY(c.open());
        c.state.settings.send.hexSend = hex;
        c.state.settings.send.lineEnding = ending;
        c.state.settings.send.txCrc = crc;
        c.state.settings.send.crcPlacement = placement;
        c.state.settings.send.crcOffset = offset;
        c.state.settings.send.txCrcSwap = swap;
        c.state.settings.send.sendText = text;

        QVERIFY(c.state.sendNow());
        QCOMPARE(c.readExactly(expected.size()), expected);
        QCOMPARE(c.state.logs.back().dir, LogDir::tx);
        QCOMPARE(c.state.logs.back().data, std::optional(expected));
        QCOMPARE(c.state.txBytes, expected.size());
        QCOMPARE(c.state.txFrames, 1);
        QVERIFY(c.state.dirty);
    }

    // Typed text, quick commands and auto-replies all speak the chosen
    // encoding; the peer sees exactly its bytes.
    void textGoesOutInTheChosenEncoding_data()
    {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("ping");
        QTest::addColumn<QByteArray>("pong");
        QTest::newRow("utf-8") << TextEncoding::utf8 << QByteArray::fromHex("E6B8A9E5BAA60D0A")
                               << QByteArray::fromHex("E69FA5E8AFA20D0A") << QByteArray::fromHex("E4BDA0E5A5BD")
                               << QByteArray::fromHex("E694B6E588B0");
        QTest::newRow("gb18030") << TextEncoding::gb18030 << QByteArray::fromHex("CEC2B6C80D0A")
                                 << QByteArray::fromHex("B2E9D1AF0D0A") << QByteArray::fromHex("C4E3BAC3")
                                 << QByteArray::fromHex("CAD5B5BD");
        QTest::newRow("ascii") << TextEncoding::ascii << QByteArray::fromHex("E6B8A9E5BAA60D0A")
                               << QByteArray::fromHex("E69FA5E8AFA20D0A") << QByteArray::fromHex("E4BDA0E5A5BD")
                               << QByteArray::fromHex("E694B6E588B0");
    }
    void textGoesOutInTheChosenEncoding()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, ping);
        QFETCH(QByteArray, pong);
        Connected c;
        QVERIFY(c.open());
        c.state.settings.receive.encoding = encoding;
        c.state.settings.quickCommands = {{u"查询"_qs, u"查询\\r\\n"_qs, false, false, 1000}};
        c.state.settings.autoReplies = {{u"你好"_qs, u"收到"_qs, false, false, true, true}};

        QVERIFY(c.state.sendNow(u"温度\\r\\n"_qs));
        QCOMPARE(c.readExactly(typed.size()), typed);
        c.state.sendQuickCommand(0);
        QCOMPARE(c.readExactly(command.size()), command);
        c.peer->write(ping);
        QCOMPARE(c.readExactly(pong.size()), pong);
        QCOMPARE(c.state.logs.back().data, std::optional(pong));
    }

    void nothingToSendOrNotConnected()
    {
        AppState state;
        const auto lines = state.logs.size();
        state.settings.send.sendText = QStringLiteral("   ");
        QVERIFY(!state.sendNow());
        QCOMPARE(state.logs.size(), lines);

        state.settings.send.sendText = QStringLiteral("AT");
        QVERIFY(!state.sendNow(std::nullopt, true));
        QCOMPARE(state.logs.size(), lines);
        QVERIFY(!state.sendNow());
        QCOMPARE(sysTexts(state).last(), QStringLiteral("未连接，无法发送"));
        QCOMPARE(state.txFrames, 0);
    }

    void blankHexSendsNothingWhateverTheEnding()
    {
        Connected c;
        QVERIFY(c.open());
        c.collect();
        c.state.settings.send.hexSend = true;
        c.state.settings.send.lineEnding = LineEnding::crlf;
        c.state.settings.send.sendText = QStringLiteral(" \t ");
        const auto lines = c.state.logs.size();
        QVERIFY(!c.state.sendNow());
        QCOMPARE(c.state.logs.size(), lines);
        QCOMPARE(c.state.txFrames, 0);
        QVERIFY(c.state.sendNow(QStringLiteral("01")));
        QCOMPARE(c.receive(1), QByteArray::fromHex("01"));
    }

    void defaultRuleAnswersPingExactly()
    {
        Connected c;
        QVERIFY(c.open());
        c.peer->write("PING");
        QCOMPARE(c.readExactly(4), QByteArray("PONG"));

        c.peer->write("PING\r\n");
        QTRY_COMPARE(c.state.rxFrames, 2);
        QTest::qWait(50);
        QCOMPARE(c.peer->bytesAvailable(), 0);
        QCOMPARE(c.state.txFrames, 1);
    }

    void ruleMatching_data()
    {
        QTest::addColumn<AutoReplyRule>("rule");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("contains") << AutoReplyRule{QStringLiteral("OK"), QStringLiteral("ACK"), false, false, false, true}
                                  << QByteArray("xxOKxx") << QByteArray("ACK");
        QTest::newRow("empty match contained in all")
            << AutoReplyRule{QString(), QStringLiteral("R"), false, false, false, true} << QByteArray("any")
            << QByteArray("R");
        QTest::newRow("disabled") << AutoReplyRule{QStringLiteral("A"), QStringLiteral("B"), false, false, false, false}
                                  << QByteArray("A") << QByteArray();
        QTest::newRow("reply sent as stored") << AutoReplyRule{QStringLiteral("Q"), QStringLiteral("X\\r\\n"), false, false, true, true}
                                             << QByteArray("Q") << QByteArray("X\\r\\n");
        QTest::newRow("hex match exact") << AutoReplyRule{QStringLiteral("AA 55"), QStringLiteral("ok"), true, false, true, true}
                                         << QByteArray::fromHex("AA55") << QByteArray("ok");
        QTest::newRow("hex match contained") << AutoReplyRule{QStringLiteral("55"), QStringLiteral("ok"), true, false, false, true}
                                             << QByteArray::fromHex("AA5501") << QByteArray("ok");
        QTest::newRow("hex match exact misses") << AutoReplyRule{QStringLiteral("55"), QStringLiteral("ok"), true, false, true, true}
                                                << QByteArray::fromHex("AA5501") << QByteArray();
        QTest::newRow("hex reply") << AutoReplyRule{QStringLiteral("GO"), QStringLiteral("01 FF"), false, true, true, true}
                                   << QByteArray("GO") << QByteArray::fromHex("01FF");
        QTest::newRow("hex reply not hex goes as text")
            << AutoReplyRule{QStringLiteral("GO"), QStringLiteral("nope"), false, true, true, true} << QByteArray("GO")
            << QByteArray("nope");
        QTest::newRow("malformed utf-8 still matches text")
            << AutoReplyRule{QStringLiteral("\uFFFDA"), QStringLiteral("r"), false, false, true, true}
            << QByteArray("\xFF" "A") << QByteArray("r");
    }
    void ruleMatching()
    {
        QFETCH(AutoReplyRule, rule);
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, reply);
        Connected c;
        QVERIFY(c.open());
        c.state.settings.autoReplies = {rule};
        c.state.maybeAutoReply(frame);
        if (reply.isEmpty()) {
            QCOMPARE(c.state.txFrames, 0);
        } else {
            QCOMPARE(c.readExactly(reply.size()), reply);
        }
    }

    void firstMatchingRuleOnly()
    {
        Connected c;
        QVERIFY(c.open());
        c.state.settings.autoReplies = {{QStringLiteral("A"), QStringLiteral("1"), false, false, false, true},
                               {QStringLiteral("A"), QStringLiteral("2"), false, false, false, true}};
        c.state.maybeAutoReply("A");
        QCOMPARE(c.readExactly(1), QByteArray("1"));
        QCOMPARE(c.state.txFrames, 1);
    }

    void timedSendRepeatsTheStoredText()
    {
        Connected c;
        QVERIFY(c.open());
        c.state.settings.send.sendText = QStringLiteral("T");
        c.state.settings.send.intervalMs = 5;
        c.state.toggleTimedSend();
        QVERIFY(c.state.settings.send.timedSend);
        QCOMPARE(c.state.timedSendTimer().interval(), 20);
        QCOMPARE(c.readExactly(3), QByteArray("TTT"));
        c.state.updateTimedInterval(700000);
        QCOMPARE(c.state.timedSendTimer().interval(), 600000);
        c.state.closeLink();
        QVERIFY(!c.state.settings.send.timedSend);
        QVERIFY(!c.state.timedSendTimer().isActive());
    }

    void timedSendStopsItselfWhenNotConnected()
    {
        AppState state;
        state.toggleTimedSend();
        QVERIFY(state.settings.send.timedSend);
        QTRY_VERIFY(!state.settings.send.timedSend);
        QVERIFY(!state.timedSendTimer().isActive());
        QVERIFY(!hasSysLine(state, QStringLiteral("未连接，无法发送")));
    }

    void failedWriteIsLogged()
    {
        Connected c;
        QVERIFY(c.open());
        c.peer->close();
        QTRY_COMPARE(c.state.status, QStringLiteral("连接已断开"));
        // Still connected as far as sending goes is false now: write to the kept link directly.
        c.state.writeToLink("late");
        QTRY_VERIFY(hasSysLineStartingWith(c.state, QStringLiteral("发送失败：")));
    }

    void withoutALinkTheChannelIsNotOpen()
    {
        AppState state;
        state.settings.channel = ChannelKind::tcpClient;
        state.writeToLink("x");
        QCOMPARE(sysTexts(state).last(), QStringLiteral("通道未打开"));
    }
};

QTEST_GUILESS_MAIN(TestTransmitPipeline)
#include "test_transmit_pipeline.moc"
