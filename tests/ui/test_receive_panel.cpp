// The receive panel: its option bar writes the session, its footer shows the
// session's counts and runs the log actions, its log view follows new lines,
// pauses, empties and copies, and the export writes what the log holds.
#include "session/app_state.h"
#include "support/refresh_wait.h"
#include "support/number_entry.h"
#include "support/session_fixture.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/num_box.h"
#include "ui/controls/snack_bar.h"
#include "ui/home_page.h"
#include "ui/dialogs/framing_dialog.h"
#include "ui/receive/config_bar.h"
#include "ui/receive/exchange_strip.h"
#include "ui/receive/footer.h"
#include "ui/receive/log_view.h"
#include "ui/plot/plot_view.h"
#include "ui/receive/paused_badge.h"
#include "ui/receive/receive_panel.h"
#include "ui/right_panel.h"
#include "ui/window_channel.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QLayout>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A panel on screen over a session whose log holds only what the test adds.
struct PanelFixture {
    AppState state;
    ReceivePanel panel;

    PanelFixture() : panel(state)
    {
        state.logs.clear();
        state.dirty = false;
        state.notifyListeners();
        panel.resize(900, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
    }
    ConfigBar *bar() const { return panel.configBar(); }
    Footer *footer() const { return panel.footer(); }
    LogView *view() const { return panel.logView(); }
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Lines "line 0", "line 1", ... as system lines, then one announcement.
    void addLines(int count)
    {
        for (int i = 0; i < count; ++i)
            state.addSys(u"line "_qs + QString::number(i));
        state.notifyListeners();
    }
};

// Collects the areas a widget paints.
class PaintSpy : public QObject {
public:
    PaintSpy(QWidget *widget, QList<QRect> &areas) : areas_(areas) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            areas_ << static_cast<QPaintEvent *>(event)->rect();
        return false;
    }

private:
    QList<QRect> &areas_;
};

} // namespace

class TestReceivePanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void fillsTheUpperPartOfTheWorkColumn()
    {
        AppState state;
        WindowChannel channel;
        HomePage page(state, channel);
        page.resize(1440, 900);
        page.show();
        auto *panel = page.rightPanel()->receiveArea()->findChild<ReceivePanel *>();
        QVERIFY(panel);
        QTRY_COMPARE(panel->height(), page.rightPanel()->receiveArea()->height());
        QCOMPARE(panel->configBar()->height(), ConfigBar::barHeight);
        QCOMPARE(panel->footer()->height(), Footer::barHeight);
    }

    void narrowOptionBarWrapsOntoMoreLines()
    {
        PanelFixture fixture;
        ConfigBar *bar = fixture.bar();
        fixture.panel.resize(1800, 400);
        QTRY_COMPARE(bar->height(), ConfigBar::barHeight);
        fixture.panel.resize(420, 400);
        // Every control keeps its whole height on its line; the log moves down.
        QTRY_VERIFY(bar->height() >= 2 * ConfigBar::barHeight - 8);
        AppInput *marker = bar->markerInput();
        QVERIFY(marker->mapTo(bar, QPoint(0, marker->height())).y() < bar->height());
        QTRY_COMPARE(fixture.view()->mapTo(bar->parentWidget(), QPoint()).y(), bar->height());
        fixture.panel.resize(1800, 400);
        QTRY_COMPARE(bar->height(), ConfigBar::barHeight);
    }

    void viewChipsExcludeEachOther()
    {
        PanelFixture fixture;
        AppState &state = fixture.state;
        fixture.click(fixture.bar()->hexChip());
        QVERIFY(state.settings.receive.hexView && !state.settings.receive.mixedView);
        QVERIFY(state.dirty);
        fixture.click(fixture.bar()->mixedChip());
        QVERIFY(state.settings.receive.mixedView && !state.settings.receive.hexView);
        fixture.click(fixture.bar()->hexChip());
        QVERIFY(state.settings.receive.hexView && !state.settings.receive.mixedView);
        // Turning one off leaves the other off.
        fixture.click(fixture.bar()->hexChip());
        QVERIFY(!state.settings.receive.hexView && !state.settings.receive.mixedView);
        QTRY_VERIFY(!fixture.bar()->hexChip()->isSelected() && !fixture.bar()->mixedChip()->isSelected());
    }

    void chipsInvertTheirOption_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("收到清除") << 0;
        QTest::newRow("时间戳") << 1;
        QTest::newRow("延迟清除") << 2;
        QTest::newRow("高低互换") << 3;
    }

    void chipsInvertTheirOption()
    {
        QFETCH(int, index);
        PanelFixture fixture;
        AppState &state = fixture.state;
        const std::array<std::pair<ChipButton *, bool Settings::Receive::*>, 4> chips{{
            {fixture.bar()->clearOnReceiveChip(), &Settings::Receive::clearOnReceive},
            {fixture.bar()->timestampChip(), &Settings::Receive::showTimestamp},
            {fixture.bar()->delayedClearChip(), &Settings::Receive::delayedClear},
            {fixture.bar()->crcSwapChip(), &Settings::Receive::rxCrcSwap},
        }};
        const auto [chip, field] = chips.at(index);
        const bool before = state.settings.receive.*field;
        QCOMPARE(chip->isSelected(), before);
        fixture.click(chip);
        QCOMPARE(state.settings.receive.*field, !before);
        QVERIFY(state.dirty);
        QTRY_COMPARE(chip->isSelected(), !before);
    }

    void delayBoxKeepsWithinItsBounds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("below") << u"5"_qs << 100;
        QTest::newRow("within") << u"2500"_qs << 2500;
        QTest::newRow("above") << u"9999999"_qs << 600000;
    }

    void delayBoxKeepsWithinItsBounds()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        PanelFixture fixture;
        enterNumber(fixture.bar()->delayedClearBox(), typed);
        QCOMPARE(fixture.state.settings.receive.delayedClearMs, stored);
    }

    void checksumAndMarkerReachTheSessionAndTheFooter()
    {
        PanelFixture fixture;
        AppState &state = fixture.state;
        MiniDropdown *crc = fixture.bar()->crcDropdown();
        QCOMPARE(crc->count(), 7);
        QCOMPARE(crc->itemText(0), u"关闭"_qs);
        QCOMPARE(crc->itemText(6), u"CRC32"_qs);
        QVERIFY(fixture.footer()->crcText().isEmpty());
        Q_EMIT crc->activated(crc->findData(static_cast<int>(CrcMode::crc16Modbus)));
        QCOMPARE(state.settings.receive.rxCrc, CrcMode::crc16Modbus);
        QTRY_COMPARE(fixture.footer()->crcText(), u"CRC16/MODBUS"_qs);
        fixture.click(fixture.bar()->crcSwapChip());
        QTRY_COMPARE(fixture.footer()->crcText(), u"CRC16/MODBUS ↔"_qs);

        // The marker is kept as typed, blanks included; blanks alone hide it.
        QTest::keyClicks(fixture.bar()->markerInput()->editor(), u"  "_qs);
        QCOMPARE(state.settings.receive.frameMarker, u"  "_qs);
        settleRefreshes();
        QVERIFY(fixture.footer()->markerText().isEmpty());
        QTest::keyClicks(fixture.bar()->markerInput()->editor(), u"0D 0A"_qs);
        QCOMPARE(state.settings.receive.frameMarker, u"  0D 0A"_qs);
        QTRY_COMPARE(fixture.footer()->markerText(), u"帧尾   0D 0A"_qs);
    }

    void encodingAndFramingReachTheSessionAndTheView()
    {
        PanelFixture fixture;
        AppState &state = fixture.state;
        MiniDropdown *encoding = fixture.bar()->encodingDropdown();
        QCOMPARE(encoding->count(), 3);
        QCOMPARE(encoding->currentText(), u"UTF-8"_qs);
        QCOMPARE(encoding->itemText(1), u"GB18030"_qs);
        QCOMPARE(encoding->itemText(2), u"ASCII"_qs);
        Q_EMIT encoding->activated(encoding->findData(static_cast<int>(TextEncoding::gb18030)));
        QCOMPARE(state.settings.receive.encoding, TextEncoding::gb18030);
        QVERIFY(state.dirty);
        MiniDropdown *framing = fixture.bar()->framingDropdown();
        QCOMPARE(framing->count(), 5);
        QCOMPARE(framing->currentText(), u"空闲间隔"_qs);
        Q_EMIT framing->activated(framing->findData(static_cast<int>(Framing::lines)));
        QCOMPARE(state.settings.receive.framing, Framing::lines);

        state.settings.receive.showTimestamp = false;
        state.onRxRaw(QByteArray::fromHex("CEC2B6C80D0ACAAAB6C80D0A"));
        QCOMPARE(state.rxFrames, 2);
        fixture.view()->selectAll();
        QTRY_COMPARE(fixture.view()->selectedText(), u"[未选择端口] 温度\n[未选择端口] 湿度"_qs);
    }

    // The framing's settings open in a dialog of their own; the statistics
    // strip shows only while exchanges are timed, and empties with the log.
    void framingSettingsAndExchangeStrip()
    {
        PanelFixture fixture;
        fixture.click(fixture.bar()->framingSettingsAction());
        QTRY_VERIFY(fixture.panel.findChild<FramingDialog *>());
        fixture.panel.findChild<FramingDialog *>()->reject();

        ExchangeStrip *strip = fixture.panel.exchangeStrip();
        QVERIFY(strip->isHidden());
        Q_EMIT fixture.bar()->framingDropdown()->activated(
            fixture.bar()->framingDropdown()->findData(static_cast<int>(Framing::modbusRtu)));
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(strip->countsText(), u"交互 0 · 应答 0 超时 0"_qs);
        QCOMPARE(strip->timesText(), u"最小 – · 中位 – · P99 – · 最大 – ms"_qs);
    }

    void logBesideThePlotStaysReadable_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        // At 660 a readable log and the plot do not fit side by side.
        QTest::newRow("660") << 660 << false;
        QTest::newRow("1440") << 1440 << true;
    }

    void logBesideThePlotStaysReadable()
    {
        QFETCH(int, width);
        QFETCH(bool, beside);
        PanelFixture fixture;
        AppState &state = fixture.state;
        state.settings.receive.showTimestamp = false;
        state.settings.receive.plotShown = true;
        state.settings.receive.plotBeside = true;
        state.addRx("temperature=21.5C", u"127.0.0.1:54321"_qs);
        state.notifyListeners();
        // Placed as the work column places it, below its own least width.
        fixture.panel.layout()->setSizeConstraint(QLayout::SetNoConstraint);
        fixture.panel.setMinimumSize(0, 0);
        fixture.panel.resize(width, 600);
        settleRefreshes();

        LogView *log = fixture.view();
        QWidget *plot = fixture.panel.plotView();
        QVERIFY(log->isVisible() && plot->isVisible());
        if (beside) {
            QTRY_COMPARE(plot->y(), log->y());
            QVERIFY(plot->x() >= log->x() + log->width());
            QVERIFY(log->width() >= LogView::readableWidth());
        } else {
            QTRY_VERIFY(plot->y() >= log->y() + log->height());
            QCOMPARE(log->width(), width);
        }
        // Beside the plot the narrow column leaves the peer out; below it the
        // log has the width for it.
        log->selectAll();
        QTRY_COMPARE(log->selectedText(), (beside ? QString() : u"[127.0.0.1:54321] "_qs) + u"temperature=21.5C"_qs);
    }

    // Following new lines moves the painted rows up and paints only what is
    // new; the picture is the same as one painted afresh.
    void newLinesMoveThePaintedRows()
    {
        PanelFixture fixture;
        QWidget *viewport = fixture.view()->viewport();
        QList<QRect> painted;
        PaintSpy spy(viewport, painted);
        fixture.addLines(100);
        QTRY_VERIFY(fixture.view()->isAtEnd());
        // The hundred lines' own picture is a whole one; on a slow run it may
        // still be pending here, so the steps are measured once it is done.
        QTRY_VERIFY(!painted.isEmpty());
        for (int i = 0; i < 3; ++i) {
            painted.clear();
            fixture.addLines(1);
            QTRY_VERIFY(!painted.isEmpty());
            QVERIFY2(painted.last().height() < viewport->height() / 4, qPrintable(QString::number(painted.last().height())));
        }
        const QPoint at = viewport->mapTo(viewport->window(), QPoint(0, 0));
        const QImage onScreen = viewport->screen()
                                    ->grabWindow(viewport->window()->winId(), at.x(), at.y(), viewport->width(),
                                                 viewport->height())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        const QImage fresh = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(onScreen.size(), fresh.size());
        QVERIFY(onScreen == fresh);
    }

    void footerCountsLinesAndTraffic()
    {
        PanelFixture fixture;
        AppState &state = fixture.state;
        state.settings.app.maxLines = 500;
        state.injectDemoRx();
        state.injectDemoRx();
        state.txBytes = 12;
        state.txFrames = 3;
        state.notifyListeners();
        QTRY_COMPARE(fixture.footer()->linesText(), u"2 行 / 上限 500"_qs);
        QCOMPARE(fixture.footer()->rxText(), u"RX 18 B · 2 帧"_qs);
        QCOMPARE(fixture.footer()->txText(), u"TX 12 B · 3 帧"_qs);
    }

    void clearEmptiesTheLogAndTheCounters()
    {
        PanelFixture fixture;
        AppState &state = fixture.state;
        state.injectDemoRx();
        QTRY_COMPARE(fixture.footer()->linesText().left(2), u"1 "_qs);
        fixture.click(fixture.footer()->clearAction());
        QVERIFY(state.logs.empty());
        QCOMPARE(state.rxBytes + state.rxFrames + state.txBytes + state.txFrames, 0);
        QTRY_COMPARE(fixture.footer()->rxText(), u"RX 0 B · 0 帧"_qs);
        QCOMPARE(fixture.footer()->clearAction()->toolTip(), u"清空接收区"_qs);
    }

    void pauseShowsTheBadgeAndStopsReceivedLines()
    {
        PanelFixture fixture;
        AppState &state = fixture.state;
        IconAction *pause = fixture.footer()->pauseAction();
        QCOMPARE(pause->toolTip(), u"暂停刷新"_qs);
        QVERIFY(!fixture.panel.pausedBadge()->isVisible());
        fixture.click(pause);
        QVERIFY(state.paused);
        QVERIFY(!state.dirty); // pausing is not a setting
        QTRY_VERIFY(fixture.panel.pausedBadge()->isVisible());
        QCOMPARE(pause->toolTip(), u"恢复刷新"_qs);
        QCOMPARE(pause->tone(), &Pal::accent);

        // The badge sits at the top right of the log, over no line: the
        // lines start below it.
        const QRect badge = fixture.panel.pausedBadge()->geometry();
        QTRY_VERIFY(fixture.view()->viewport()->geometry().top() > badge.bottom());
        const QRect area = fixture.view()->viewport()->geometry();
        QCOMPARE(badge.top(), ReceivePanel::badgeTop);
        QCOMPARE(badge.right(), area.right() - ReceivePanel::badgeRight);

        state.onRxRaw("dropped");
        QTest::qWait(AppState::rxIdleGapMs * 3);
        QCOMPARE(state.rxFrames, 0);
        fixture.click(fixture.footer()->demoAction());
        QCOMPARE(state.rxFrames, 1);
        fixture.click(pause);
        QTRY_VERIFY(!fixture.panel.pausedBadge()->isVisible());
        QCOMPARE(fixture.view()->viewport()->geometry().top(), 0);
    }

    void autoScrollActionTogglesAndIsSaved()
    {
        PanelFixture fixture;
        IconAction *action = fixture.footer()->autoScrollAction();
        QCOMPARE(action->toolTip(), u"自动滚动：开"_qs);
        QCOMPARE(action->glyph(), Icon::verticalAlignBottom);
        fixture.click(action);
        QVERIFY(!fixture.state.settings.receive.autoScroll);
        QVERIFY(fixture.state.dirty);
        QTRY_COMPARE(action->toolTip(), u"自动滚动：关"_qs);
        QCOMPARE(action->glyph(), Icon::verticalAlignCenter);
        QCOMPARE(action->tone(), &Pal::textMuted);
    }

    void followsNewLinesAlsoAtTheLimit()
    {
        PanelFixture fixture;
        AppState &state = fixture.state;
        state.settings.app.maxLines = 100;
        fixture.addLines(300);
        QCOMPARE(state.logs.size(), 100u);
        QTRY_VERIFY(fixture.view()->isAtEnd());
        QVERIFY(fixture.view()->topLine() > state.appendedLines - 100);

        // Scrolled away by hand, the next line (the count unchanged) pulls the view back.
        fixture.view()->scrollBy(-2000);
        QVERIFY(!fixture.view()->isAtEnd());
        fixture.addLines(1);
        QCOMPARE(state.logs.size(), 100u);
        QTRY_VERIFY(fixture.view()->isAtEnd());

        // Paused or with auto-scroll off, new lines leave the view where it is.
        for (bool *stop : {&state.paused, &state.settings.receive.autoScroll}) {
            state.paused = false;
            state.settings.receive.autoScroll = true;
            *stop = !*stop;
            fixture.view()->scrollBy(-500);
            const quint64 top = fixture.view()->topLine();
            fixture.addLines(1);
            settleRefreshes();
            QCOMPARE(fixture.view()->topLine(), top);
        }
    }

    void paintsLinesTrimmedSinceTheLastRefresh()
    {
        PanelFixture fixture;
        AppState &state = fixture.state;
        state.settings.app.maxLines = 20;
        fixture.addLines(20);
        QTRY_VERIFY(fixture.view()->isAtEnd());
        fixture.view()->scrollBy(-10000);
        // Lines come and go without an announcement before the next paint.
        for (int i = 0; i < 50; ++i)
            state.addSys(u"unseen"_qs);
        fixture.view()->viewport()->repaint();
        QCOMPARE(fixture.view()->topLine(), state.appendedLines - 20);
    }

    void scrollBarCountsLines()
    {
        PanelFixture fixture;
        fixture.addLines(1000);
        QTRY_VERIFY(fixture.view()->isAtEnd());
        QScrollBar *bar = fixture.view()->verticalScrollBar();
        QVERIFY(bar->maximum() > 900 && bar->maximum() < 1000);
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(10);
        QCOMPARE(fixture.view()->topLine(), fixture.state.appendedLines - 1000 + 10);
    }

    void emptyLogShowsTheWaitingState()
    {
        PanelFixture fixture;
        settleRefreshes();
        const QImage empty = fixture.view()->viewport()->grab().toImage();
        fixture.addLines(1);
        settleRefreshes();
        const QImage filled = fixture.view()->viewport()->grab().toImage();
        // The waiting texts sit in the middle; a one-line log leaves it blank.
        const QRect middle(empty.width() / 2 - 60, empty.height() / 2 - 30, 120, 60);
        const auto inkIn = [&](const QImage &image) {
            const QRgb background = image.pixel(2, image.height() - 2);
            int ink = 0;
            for (int y = middle.top(); y <= middle.bottom(); ++y)
                for (int x = middle.left(); x <= middle.right(); ++x)
                    ink += image.pixel(x, y) != background ? 1 : 0;
            return ink;
        };
        QVERIFY(inkIn(empty) > 50);
        QCOMPARE(inkIn(filled), 0);
    }

    void dragSelectsAcrossRowsAndCopies()
    {
        PanelFixture fixture;
        fixture.state.settings.receive.showTimestamp = false;
        fixture.addLines(5);
        settleRefreshes(); // the view takes in the options with its next refresh
        QWidget *area = fixture.view()->viewport();
        // From the left edge of the first row to past the end of the third.
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(LogView::sideInset, LogView::endInset + 4));
        QTest::mouseMove(area, QPoint(area->width() - 20, LogView::endInset + 50));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(area->width() - 20, LogView::endInset + 50));
        QCOMPARE(fixture.view()->selectedText(), u"line 0\nline 1\nline 2"_qs);

        QTest::keyClick(fixture.view(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), u"line 0\nline 1\nline 2"_qs);
        QTest::keyClick(fixture.view(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(fixture.view()->selectedText().count(u'\n'), 4);
    }

    void exportWritesTheLogAndSaysWhere_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("start");
        QTest::newRow("text") << u"log.txt"_qs << u"已导出 2 行到 "_qs;
        QTest::newRow("csv") << u"log.CSV"_qs << u"已导出 2 行到 "_qs;
        QTest::newRow("missing folder") << u"missing/log.txt"_qs << u"导出失败："_qs;
    }

    void exportWritesTheLogAndSaysWhere()
    {
        QFETCH(QString, name);
        QFETCH(QString, start);
        PanelFixture fixture;
        fixture.state.settings.receive.hexView = true;
        fixture.state.injectDemoRx();
        fixture.state.addSys(u"完"_qs);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        fixture.panel.exportTo(path);
        auto *progress = fixture.panel.findChild<QWidget *>(u"exportRow"_qs);
        QVERIFY(progress && progress->isVisible());
        // Written in the background; the log may change meanwhile without
        // changing what is written.
        fixture.state.addSys(u"after"_qs);
        SnackBar *notice = nullptr;
        QTRY_VERIFY((notice = fixture.panel.window()->findChild<SnackBar *>()));
        QVERIFY2(notice->text().startsWith(start), qPrintable(notice->text()));
        QVERIFY(!fixture.panel.isExporting());
        QVERIFY(!progress->isVisible());
        QFile file(path);
        if (start.startsWith(u"导出失败"_qs)) {
            QVERIFY(!file.exists());
            return;
        }
        QVERIFY(notice->text().endsWith(QDir::toNativeSeparators(path)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(file.readAll());
        QVERIFY(content.contains(u"AA 55 01 00 00 00 2A 0D 0A"_qs));
        QVERIFY(content.contains(u"完"_qs));
        QVERIFY(!content.contains(u"after"_qs));
        QCOMPARE(content.startsWith(u"time,direction"_qs) || content.startsWith(QChar(0xFEFF)), name.endsWith(u"CSV"_qs));
    }
};

QTEST_MAIN(TestReceivePanel)
#include "test_receive_panel.moc"
