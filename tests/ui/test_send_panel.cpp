// The send panel: what its send button hands the session, what it previews,
// how its options reach the session, and the file transfer it shows.
#include "session/app_state.h"
#include "support/refresh_wait.h"
#include "support/loopback_session.h"
#include "support/number_entry.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/num_box.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/crc_dialog.h"
#include "ui/send/crc_preview.h"
#include "ui/send/file_progress_bar.h"
#include "ui/send/loop_strip.h"
#include "ui/controls/icon_action.h"
#include "ui/send/send_panel.h"
#include "ui/send/send_preview.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>

Q_DECLARE_METATYPE(LineEnding)
Q_DECLARE_METATYPE(CrcMode)

namespace {

// A panel over a session connected to a loopback peer, in a window of its own.
struct PanelFixture {
    LoopbackSession link;
    AppState &state = link.state;
    QWidget window;
    SendPanel *panel = nullptr;

    explicit PanelFixture(bool connect = true)
    {
        if (connect) {
            QVERIFY(link.open());
            link.collect();
        }
        build();
    }
    void build()
    {
        panel = new SendPanel(state, &window);
        window.resize(1100, 160);
        panel->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QPlainTextEdit *editor() const { return panel->findChild<QPlainTextEdit *>(QStringLiteral("sendEditor")); }
    QPushButton *button(const char *name) const { return panel->findChild<QPushButton *>(QLatin1String(name)); }
    ChipButton *chip(const QString &label) const
    {
        for (ChipButton *chip : panel->findChildren<ChipButton *>()) {
            if (chip->label() == label)
                return chip;
        }
        return nullptr;
    }
    template <typename T> T *named(const char *name) const { return panel->findChild<T *>(QLatin1String(name)); }
    // Typed at the cursor, as an edit (key events cannot carry every character).
    void type(const QString &text) const
    {
        editor()->setFocus();
        editor()->insertPlainText(text);
    }
    void choose(const char *dropdown, int value) const
    {
        auto *list = named<MiniDropdown>(dropdown);
        Q_EMIT list->activated(list->findData(value));
    }
    // Lets the panel's refresh after a session change run.
    static void settle() { settleRefreshes(); }
    QString shown(const char *name) const { return named<ToneLabel>(name)->text(); }
};

} // namespace

class TestSendPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void sendButtonHandsTheEditorTextOn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<LineEnding>("ending");
        QTest::addColumn<CrcMode>("crc");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("blank, no ending: nothing") << u"   "_qs << false << LineEnding::none << CrcMode::none
                                                   << QByteArray();
        QTest::newRow("empty with CRLF") << QString() << false << LineEnding::crlf << CrcMode::none
                                         << QByteArray::fromHex("0D0A");
        QTest::newRow("empty with CRLF and SUM8") << QString() << false << LineEnding::crlf << CrcMode::sum8
                                                  << QByteArray::fromHex("0D0A17");
        QTest::newRow("typed escapes") << u"\\r\\n"_qs << false << LineEnding::none << CrcMode::none
                                       << QByteArray::fromHex("0D0A");
        QTest::newRow("hex") << u"AA 55 0"_qs << true << LineEnding::crlf << CrcMode::none
                             << QByteArray::fromHex("0AA550");
    }
    void sendButtonHandsTheEditorTextOn()
    {
        QFETCH(QString, typed);
        QFETCH(bool, hex);
        QFETCH(LineEnding, ending);
        QFETCH(CrcMode, crc);
        QFETCH(QByteArray, expected);
        PanelFixture f;
        f.state.settings.send.hexSend = hex;
        f.state.settings.send.lineEnding = ending;
        f.state.settings.send.txCrc = crc;
        f.type(typed);
        const auto linesBefore = f.state.logs.size();

        QTest::mouseClick(f.button("sendButton"), Qt::LeftButton);
        if (expected.isEmpty()) {
            QCOMPARE(f.link.settle(), QByteArray());
            QCOMPARE(f.state.logs.size(), linesBefore);
        } else {
            QCOMPARE(f.link.receive(expected.size()), expected);
        }
        // Sending keeps the text for the next send.
        QCOMPARE(f.editor()->toPlainText(), typed);
    }

    void enterBreaksTheLine_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("text: a line feed") << false << QByteArray("AT\nX");
        QTest::newRow("hex: white space") << true << QByteArray::fromHex("AA55");
    }
    void enterBreaksTheLine()
    {
        QFETCH(bool, hex);
        QFETCH(QByteArray, expected);
        PanelFixture f;
        f.state.settings.send.hexSend = hex;
        f.type(hex ? u"AA"_qs : u"AT"_qs);
        QTest::keyClick(f.editor(), Qt::Key_Return);
        f.type(hex ? u"55"_qs : u"X"_qs);
        QVERIFY(f.editor()->toPlainText().contains(u'\n'));
        QTest::mouseClick(f.button("sendButton"), Qt::LeftButton);
        QCOMPARE(f.link.receive(expected.size()), expected);
    }

    void typingLeadsTheSendTextWithoutTouching()
    {
        PanelFixture f(false);
        QVERIFY(!f.state.dirty);
        f.type(u"AB"_qs);
        QCOMPARE(f.state.settings.send.sendText, u"AB"_qs);
        QVERIFY(!f.state.dirty);
        QVERIFY(!f.state.autoSaveTimer().isActive());
        // Something else changing the stored text does not reach the editor.
        f.state.settings.send.sendText = u"other"_qs;
        f.state.notifyListeners();
        f.settle();
        QCOMPARE(f.editor()->toPlainText(), u"AB"_qs);
    }

    void editorIsSeededOnce()
    {
        PanelFixture f(false);
        f.state.settings.send.sendText = u"seed"_qs;
        delete f.panel;
        f.build();
        QCOMPARE(f.editor()->toPlainText(), u"seed"_qs);
    }

    void clearButtonEmptiesAndTouches()
    {
        PanelFixture f(false);
        f.type(u"AB"_qs);
        QTest::mouseClick(f.button("clearEditor"), Qt::LeftButton);
        QCOMPARE(f.editor()->toPlainText(), QString());
        QCOMPARE(f.state.settings.send.sendText, QString());
        QVERIFY(f.state.dirty);
    }

    void sendWithoutChannelIsReportedBySession()
    {
        PanelFixture f(false);
        f.type(u"AB"_qs);
        QTest::mouseClick(f.button("sendButton"), Qt::LeftButton);
        QVERIFY(hasSysLine(f.state, u"未连接，无法发送"_qs));
    }

    void previewCountsAndChecksums_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<LineEnding>("ending");
        QTest::addColumn<CrcMode>("crc");
        QTest::addColumn<bool>("swap");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("checksum");
        QTest::newRow("odd hex digits") << u"AA 55 0"_qs << true << LineEnding::none << CrcMode::none << false
                                        << QByteArray::fromHex("0AA550") << u"3 B"_qs << QString();
        QTest::newRow("hex ignores ending") << u"01 02"_qs << true << LineEnding::crlf << CrcMode::none << false
                                            << QByteArray::fromHex("0102") << u"2 B"_qs << QString();
        QTest::newRow("invalid hex counts nothing") << u"hello"_qs << true << LineEnding::none << CrcMode::crc16Modbus
                                                    << false << QByteArray() << u"0 B"_qs
                                                    << u"CRC16/MODBUS = 0xFFFF"_qs;
        QTest::newRow("escapes and ending") << u"A\\r\\n"_qs << false << LineEnding::crlf << CrcMode::none << false
                                            << QByteArray("A\r\n\r\n") << u"5 B"_qs << QString();
        // One byte per UTF-16 unit, its low eight bits: 温 is U+6E29.
        QTest::newRow("wide character") << u"温"_qs << false << LineEnding::none << CrcMode::none << false
                                        << QByteArray::fromHex("29") << u"1 B"_qs << QString();
        QTest::newRow("modbus") << u"01 03 00 00 00 01"_qs << true << LineEnding::none << CrcMode::crc16Modbus << false
                                << QByteArray::fromHex("010300000001") << u"6 B"_qs << u"CRC16/MODBUS = 0x0A84"_qs;
        QTest::newRow("modbus swapped") << u"01 03 00 00 00 01"_qs << true << LineEnding::none << CrcMode::crc16Modbus
                                        << true << QByteArray::fromHex("010300000001") << u"6 B"_qs
                                        << u"CRC16/MODBUS = 0x840A"_qs;
        QTest::newRow("crc32 of text") << u"123456789"_qs << false << LineEnding::none << CrcMode::crc32 << false
                                       << QByteArray("123456789") << u"9 B"_qs << u"CRC32 = 0xCBF43926"_qs;
    }
    void previewCountsAndChecksums()
    {
        QFETCH(QString, text);
        QFETCH(bool, hex);
        QFETCH(LineEnding, ending);
        QFETCH(CrcMode, crc);
        QFETCH(bool, swap);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, checksum);
        QCOMPARE(previewPayload(text, hex, ending), bytes);

        PanelFixture f(false);
        f.state.settings.send.hexSend = hex;
        f.state.settings.send.lineEnding = ending;
        f.state.settings.send.txCrcSwap = swap;
        f.choose("crcMode", static_cast<int>(crc));
        f.type(text);
        f.settle();
        QCOMPARE(f.panel->previewBytes(), bytes);
        QTEST(f.shown("byteCount"), "count");
        auto *preview = f.named<CrcPreview>("crcPreview");
        QCOMPARE(preview->isVisible(), !checksum.isEmpty());
        if (!checksum.isEmpty())
            QCOMPARE(preview->text(), checksum);
    }

    void swapChipReversesThePreview()
    {
        PanelFixture f(false);
        f.state.settings.send.hexSend = true;
        f.choose("crcMode", static_cast<int>(CrcMode::crc16Ccitt));
        f.type(u"31 32 33 34 35 36 37 38 39"_qs);
        f.settle();
        QCOMPARE(f.named<CrcPreview>("crcPreview")->text(), u"CRC16/CCITT = 0x29B1"_qs);
        QTest::mouseClick(f.chip(u"高低互换"_qs), Qt::LeftButton);
        f.settle();
        QVERIFY(f.state.settings.send.txCrcSwap);
        QVERIFY(f.chip(u"高低互换"_qs)->isSelected());
        QCOMPARE(f.named<CrcPreview>("crcPreview")->text(), u"CRC16/CCITT = 0xB129"_qs);
    }

    void placementShowsTheOffsetAndKeepsIt()
    {
        PanelFixture f(false);
        f.state.settings.send.crcOffset = 7;
        auto *offset = f.named<NumBox>("crcOffset");
        QVERIFY(!offset->isVisibleTo(f.panel));
        f.choose("crcPlacement", static_cast<int>(CrcPlacement::insert));
        f.settle();
        QCOMPARE(f.state.settings.send.crcPlacement, CrcPlacement::insert);
        QVERIFY(offset->isVisibleTo(f.panel));
        QCOMPARE(offset->editor()->text(), u"7"_qs);
        offset->editor()->setFocus();
        offset->editor()->end(false);
        QTest::keyClicks(offset->editor(), u"3"_qs);
        QTest::keyClick(offset->editor(), Qt::Key_Return);
        QCOMPARE(f.state.settings.send.crcOffset, 73);
        f.choose("crcPlacement", static_cast<int>(CrcPlacement::append));
        f.settle();
        QVERIFY(!offset->isVisibleTo(f.panel));
        QCOMPARE(f.state.settings.send.crcOffset, 73);
    }

    void hexChipSwitchesHintAndLabel()
    {
        PanelFixture f(false);
        QCOMPARE(f.editor()->placeholderText(), u"输入要发送的内容，支持 \\r \\n 转义"_qs);
        QCOMPARE(f.button("sendButton")->text(), u"发送"_qs);
        QTest::mouseClick(f.chip(u"HEX 发送"_qs), Qt::LeftButton);
        f.settle();
        QVERIFY(f.state.settings.send.hexSend);
        QVERIFY(f.state.dirty);
        QCOMPARE(f.editor()->placeholderText(), u"HEX 模式：输入 16 进制，如 AA 55 01 0D 0A"_qs);
        QCOMPARE(f.button("sendButton")->text(), u"发送 HEX"_qs);
    }

    void ctrlEnterSendsFromTheEditor()
    {
        PanelFixture f;
        f.state.settings.send.lineEnding = LineEnding::none;
        f.type(u"AT"_qs);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.editor()->setFocus();
        // Enter alone is a line break.
        QTest::keyClick(f.editor(), Qt::Key_Return);
        QCOMPARE(f.editor()->toPlainText(), u"AT\n"_qs);
        QTest::keyClick(f.editor(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(f.link.received, QByteArray("AT\n"));
        QCOMPARE(f.editor()->toPlainText(), u"AT\n"_qs);
        QCOMPARE(f.button("sendButton")->toolTip(), u"发送  Ctrl+Enter"_qs);
    }

    void lineEndingItemsAndChoice()
    {
        PanelFixture f(false);
        auto *list = f.named<MiniDropdown>("lineEnding");
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        QCOMPARE(items, (QStringList{u"不加"_qs, u"CR"_qs, u"LF"_qs, u"CRLF"_qs}));
        f.choose("lineEnding", static_cast<int>(LineEnding::lf));
        QCOMPARE(f.state.settings.send.lineEnding, LineEnding::lf);
        QVERIFY(f.state.dirty);
    }

    void timedSendControls()
    {
        PanelFixture f;
        f.type(u"T"_qs);
        auto *interval = f.named<NumBox>("interval");
        QLineEdit *box = interval->editor();
        const int before = f.state.settings.send.intervalMs;
        box->setFocus();
        box->selectAll();
        // Key by key: the 5 is below the minimum of 20 but is left as typed.
        for (const QChar digit : u"500"_qs) {
            QTest::keyClicks(box, digit);
            QCOMPARE(f.state.settings.send.intervalMs, before);
        }
        QCOMPARE(box->text(), u"500"_qs);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(f.state.settings.send.intervalMs, 500);
        // Below the bounds: Enter commits the minimum and the box shows it.
        enterNumber(interval, u"5"_qs);
        QCOMPARE(f.state.settings.send.intervalMs, 20);
        QCOMPARE(box->text(), u"20"_qs);
        QTest::mouseClick(f.chip(u"定时发送"_qs), Qt::LeftButton);
        QVERIFY(f.state.settings.send.timedSend);
        QTRY_VERIFY(f.link.received.count('T') >= 3);
        QTest::mouseClick(f.chip(u"定时发送"_qs), Qt::LeftButton);
        QVERIFY(!f.state.settings.send.timedSend);
    }

    void runningLoopShowsUntilStopped()
    {
        PanelFixture f;
        auto *strip = f.named<LoopStrip>("loopStrip");
        QVERIFY(!strip->isVisibleTo(f.panel));
        f.state.settings.quickCommands = {{u"a"_qs, u"A"_qs, false, true, 30},
                                 {u"查询状态"_qs, u"Q"_qs, false, true, 30}};
        f.state.toggleQuickLoop(1);
        QTRY_VERIFY(strip->isVisibleTo(f.panel));
        QCOMPARE(strip->names(), QStringList{u"查询状态"_qs});
        QTRY_VERIFY(f.link.received.contains('Q'));

        QTest::mouseClick(strip->stopButtonOf(1), Qt::LeftButton);
        QVERIFY(!f.state.isQuickLoopRunning(1));
        QTRY_VERIFY(!strip->isVisibleTo(f.panel));
        QVERIFY(strip->names().isEmpty());
    }

    void loopThatStopsByItselfLeavesThePanel()
    {
        PanelFixture f;
        auto *strip = f.named<LoopStrip>("loopStrip");
        f.state.settings.quickCommands = {{u"a"_qs, u"A"_qs, false, true, 30}};
        f.state.toggleQuickLoop(0);
        QTRY_COMPARE(strip->names(), QStringList{u"a"_qs});
        f.link.peer->close();
        QTRY_VERIFY(!strip->isVisibleTo(f.panel));
    }

    void checksumPreviewOpensTheCalculatorWithTheRawText()
    {
        PanelFixture f(false);
        f.choose("crcMode", static_cast<int>(CrcMode::sum8));
        f.type(u"AT\\r\\n"_qs);
        f.settle();
        QTest::mouseClick(f.named<CrcPreview>("crcPreview"), Qt::LeftButton);
        auto *calculator = f.window.findChild<CrcDialog *>();
        QVERIFY(calculator);
        QCOMPARE(calculator->findChild<QLineEdit *>()->text(), u"AT\\r\\n"_qs);
        calculator->close();
    }

    void fileTransferShowsProgressAndCancels()
    {
        PanelFixture f;
        // The peer reads nothing, so the transfer stays under way.
        f.link.stall();
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(QByteArray(64 * 1024 * 1024, 'x'));
        file.flush();
        auto *progress = f.named<FileProgressBar>("fileProgress");
        QVERIFY(!progress->isVisibleTo(f.panel));

        f.state.sendFile(file.fileName());
        f.settle();
        QVERIFY(progress->isVisibleTo(f.panel));
        QVERIFY(!f.button("sendFile")->isVisibleTo(f.panel));
        // The rest of the panel stays usable meanwhile.
        QVERIFY(f.button("sendButton")->isEnabled());
        QTRY_VERIFY(progress->percent() > 0 || f.state.fileSender.confirmed() > 0);

        QTest::mouseClick(f.named<QWidget>("cancelFileSend"), Qt::LeftButton);
        QVERIFY(!f.state.fileSender.isActive());
        f.settle();
        QVERIFY(!progress->isVisibleTo(f.panel));
        QVERIFY(f.button("sendFile")->isVisibleTo(f.panel));
    }
};

QTEST_MAIN(TestSendPanel)
#include "test_send_panel.moc"
