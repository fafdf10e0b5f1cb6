// The main window's layout rules, its title bar and status line, and what they
// ask of the session and of the window channel.
#include "session/app_state.h"
#include "support/refresh_wait.h"
#include "ui/brand_group.h"
#include "ui/channel_tab.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/status_dot.h"
#include "ui/drawer.h"
#include "ui/controls/v_divider.h"
#include "ui/dialogs/close_export_dialog.h"
#include "ui/home_page.h"
#include "ui/language.h"
#include "ui/left_panel.h"
#include "ui/receive/config_bar.h"
#include "ui/receive/log_view.h"
#include "ui/receive/receive_panel.h"
#include "ui/right_panel.h"
#include "ui/status_bar.h"
#include "ui/top_bar.h"
#include "ui/theme/text_styles.h"
#include "ui/window_channel.h"

#include <QDebug>
#include <QDialog>
#include <QScrollArea>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>
#include <QTest>

namespace {

// A page in a window of its own, with the window channel's requests recorded.
struct PageFixture {
    AppState state;
    WindowChannel channel;
    QList<MethodCall> calls;
    HomePage page;

    explicit PageFixture(QSize size = {1440, 900}) : page(state, channel)
    {
        channel.setHandler([this](const MethodCall &call) {
            calls << call;
            return MethodReply::success;
        });
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
    }
    QStringList methods() const
    {
        QStringList names;
        for (const MethodCall &call : calls)
            names << call.method;
        return names;
    }
};

} // namespace

class TestHomePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QVERIFY(Language::apply(Language::chinese.toString())); }

    void everyOptionIsInSightAtEveryWidth_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        // The narrowest the window allows, at a low height. English labels are
        // the longer ones, so its rows wrap first.
        for (const QStringView language : {Language::chinese, Language::english}) {
            const QString name = language.toString();
            QTest::newRow(qPrintable(name + u" 660x560"_qs)) << name << QSize(660, 560);
            QTest::newRow(qPrintable(name + u" 800"_qs)) << name << QSize(800, 700);
            QTest::newRow(qPrintable(name + u" 1000"_qs)) << name << QSize(1000, 700);
            QTest::newRow(qPrintable(name + u" 1440"_qs)) << name << QSize(1440, 700);
        }
    }

    void everyOptionIsInSightAtEveryWidth()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QVERIFY(Language::apply(language));
        PageFixture fixture({1440, 700});
        AppState &state = fixture.state;
        // Both checksums chosen, the offset shown: the widest option rows.
        state.settings.send.txCrc = CrcMode::crc16Modbus;
        state.settings.send.crcPlacement = CrcPlacement::insert;
        state.settings.receive.rxCrc = CrcMode::crc16Modbus;
        state.notifyListeners();
        HomePage &page = fixture.page;
        QCOMPARE(page.minimumSizeHint().width(), 660);
        page.resize(size);
        QWidget *sendOptions = page.findChild<QWidget *>(u"sendOptions"_qs);
        QWidget *receiveOptions = page.findChild<ReceivePanel *>()->configBar();
        QTRY_VERIFY(sendOptions->isVisible());
        settleRefreshes();
        const QRect sendArea(page.rightPanel()->sendArea()->mapTo(&page, QPoint()),
                             page.rightPanel()->sendArea()->size());
        for (QWidget *row : {sendOptions, receiveOptions}) {
            const QRect rowArea(row->mapTo(&page, QPoint()), row->size());
            int shown = 0;
            for (QWidget *control : row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (control->isHidden() || qobject_cast<VDivider *>(control))
                    continue;
                const QRect area(control->mapTo(&page, QPoint()), control->size());
                QVERIFY2(!area.isEmpty() && rowArea.contains(area) && page.rect().contains(area),
                         qPrintable(QDebug::toString(control) + QDebug::toString(area) + QDebug::toString(rowArea)));
                // The send options are not covered by what follows the send panel.
                QVERIFY2(row != sendOptions || sendArea.contains(area),
                         qPrintable(QDebug::toString(control) + QDebug::toString(area)));
                ++shown;
            }
            QVERIFY(shown >= 8);
        }
        // Whatever the option rows take, the log keeps room.
        QVERIFY(page.findChild<ReceivePanel *>()->logView()->height() > 100);
    }

    void leftPanelWidthFollowsWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<int>("leftWidth");
        QTest::newRow("999 narrow") << 999 << true << 0;
        QTest::newRow("1000 wide") << 1000 << false << 288;
        QTest::newRow("1152") << 1152 << false << 288;
        QTest::newRow("1440") << 1440 << false << 360;
        QTest::newRow("1616") << 1616 << false << 404;
        QTest::newRow("2400") << 2400 << false << 404;
    }

    void leftPanelWidthFollowsWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        QFETCH(int, leftWidth);
        PageFixture fixture({width, 800});
        HomePage &page = fixture.page;
        QCOMPARE(page.isNarrow(), narrow);
        QCOMPARE(page.topBar()->menuAction()->isVisible(), narrow);
        if (narrow) {
            QVERIFY(!page.leftArea()->isVisible());
            QCOMPARE(page.rightPanel()->width(), width);
        } else {
            QVERIFY(page.leftArea()->isVisible());
            QCOMPARE(page.leftArea()->width(), leftWidth);
            QCOMPARE(page.rightPanel()->width(), width - leftWidth - 1);
        }
    }

    void menuButtonOpensTheDrawerWithTheChannelPanel()
    {
        PageFixture fixture({999, 800});
        HomePage &page = fixture.page;
        QTest::mouseClick(page.topBar()->menuAction(), Qt::LeftButton);
        QVERIFY(page.drawer()->isOpen());
        QTRY_COMPARE(page.drawer()->panel()->geometry(), QRect(0, 0, Drawer::drawerWidth, 800));
        QVERIFY(page.leftArea()->isVisible());
        QCOMPARE(page.leftArea()->parentWidget(), page.drawer()->panel());

        // Widening the window puts the panel back in its column.
        page.resize(1200, 800);
        QTRY_VERIFY(!page.drawer()->isVisible());
        QVERIFY(page.leftArea()->isVisible());
        QCOMPARE(page.leftArea()->width(), 300);
    }

    void sendPanelTakesASixthWithinBounds_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("send");
        QTest::newRow("600") << 600 << 108;
        QTest::newRow("900") << 900 << 150;
        QTest::newRow("1800") << 1800 << 240;
    }

    void sendPanelTakesASixthWithinBounds()
    {
        QFETCH(int, height);
        QFETCH(int, send);
        RightPanel panel;
        panel.resize(800, height);
        panel.show();
        QCOMPARE(panel.sendArea()->height(), send);
        QCOMPARE(panel.receiveArea()->height(), height - send - 1);
        QCOMPARE(panel.sendArea()->y(), height - send);
    }

    void brandAndAboutAppearByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("about");
        QTest::addColumn<bool>("version");
        QTest::newRow("719") << 719 << false << false << false;
        QTest::newRow("720") << 720 << true << false << false;
        QTest::newRow("859") << 859 << true << false << false;
        QTest::newRow("860") << 860 << true << true << false;
        QTest::newRow("979") << 979 << true << true << false;
        QTest::newRow("980") << 980 << true << true << true;
    }

    void brandAndAboutAppearByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, name);
        QFETCH(bool, about);
        QFETCH(bool, version);
        PageFixture fixture({width, 700});
        const TopBar *bar = fixture.page.topBar();
        QCOMPARE(bar->brand()->showsName(), name);
        QCOMPARE(bar->aboutAction()->isVisible(), about);
        QCOMPARE(bar->brand()->showsVersion(), version);
    }

    void channelTabsSetTheChannel()
    {
        PageFixture fixture;
        const QList<ChannelTab *> tabs = fixture.page.topBar()->tabs();
        QCOMPARE(tabs.size(), 5);
        QVERIFY(tabs.at(0)->isSelected());
        QTest::mouseClick(tabs.at(3), Qt::LeftButton);
        QCOMPARE(fixture.state.settings.channel, ChannelKind::tcpServer);
        QTRY_VERIFY(tabs.at(3)->isSelected());
        QVERIFY(!tabs.at(0)->isSelected());
        QCOMPARE(tabs.at(3)->width(), ChannelTab::tabWidth());
        QCOMPARE(tabs.at(3)->height(), 26);
    }

    void tabStripCentresOrScrolls_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide: centred") << 1440;
        QTest::newRow("900") << 900;
        QTest::newRow("800") << 800;
        QTest::newRow("narrow: scrolls") << 600;
    }
    void tabStripCentresOrScrolls()
    {
        QFETCH(int, width);
        const int stripWidth = 5 * ChannelTab::tabWidth() + 12;
        AppState state;
        WindowChannel channel;
        TopBar bar(state, channel);
        bar.resize(width, TopBar::barHeight);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The tabs never cover the brand or the buttons.
        const auto clear = [&bar] {
            const QRect strip = bar.tabStrip()->geometry();
            return strip.left() > bar.brand()->geometry().right() && strip.right() < bar.saveAction()->geometry().left();
        };
        QTRY_VERIFY(clear());
        const QRect strip = bar.tabStrip()->geometry();
        if (width == 1440) {
            QCOMPARE(strip.width(), stripWidth);
            QCOMPARE(strip.center().x(), 1440 / 2 - 1 + stripWidth % 2);
        }
        if (strip.width() < stripWidth) {
            // The tabs keep their width and gain 8 of space at both ends.
            QCOMPARE(bar.tabStrip()->widget()->width(), stripWidth + 16);
            QCOMPARE(bar.tabStrip()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        }
    }

    void tabWidthFitsTheWidestLabel()
    {
        const QFontMetricsF metrics(uiFont(11));
        const double widest = metrics.horizontalAdvance(QStringLiteral("TCP 服务端")) + 32;
        QCOMPARE(ChannelTab::tabWidth(), static_cast<int>(std::ceil(widest * 1.2)));
    }

    void saveActionSavesAndShowsDirtyState()
    {
        PageFixture fixture;
        IconAction *save = fixture.page.topBar()->saveAction();
        QCOMPARE(save->toolTip(), QStringLiteral("保存配置  Ctrl+S"));
        QCOMPARE(save->glyph(), Icon::saveOutlined);

        fixture.state.touch();
        QTRY_COMPARE(save->toolTip(), QStringLiteral("保存配置（有未保存改动）  Ctrl+S"));
        QCOMPARE(save->glyph(), Icon::save);
        QCOMPARE(save->tone(), &Pal::warn);

        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!fixture.state.dirty);
        QTRY_COMPARE(save->glyph(), Icon::saveOutlined);
        QCOMPARE(save->tone(), &Pal::textDim);
        QCOMPARE(save->toolTip(), QStringLiteral("保存配置  Ctrl+S"));
    }

    void snackBarLeavesTheControlsAndStatusInSight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << u"配置路径已复制"_qs;
        QTest::newRow("long") << u"已导出 20000 行到 /home/someone/a/rather/long/folder/name/quorvix-log-20260101-120000.txt"_qs;
    }

    void snackBarLeavesTheControlsAndStatusInSight()
    {
        QFETCH(QString, text);
        PageFixture fixture({1000, 800});
        HomePage &page = fixture.page;
        showSnackBar(page.rightPanel(), text);
        auto *notice = page.findChild<SnackBar *>();
        QVERIFY(notice);
        const QRect connect(page.leftArea()->findChild<ConnectBar *>()->mapTo(&page, QPoint()),
                            page.leftArea()->findChild<ConnectBar *>()->size());
        const QRect status(page.statusBar()->mapTo(&page, QPoint()), page.statusBar()->size());
        const QRect send(page.rightPanel()->sendArea()->mapTo(&page, QPoint()), page.rightPanel()->sendArea()->size());
        QVERIFY(!notice->geometry().intersects(connect));
        QVERIFY(!notice->geometry().intersects(status));
        // Nor the send options.
        QVERIFY(!notice->geometry().intersects(send));
        QVERIFY(page.rect().contains(notice->geometry()));
        // Compact: a line or two of text, not a band across the window.
        QVERIFY(notice->height() <= 60);
        QVERIFY(notice->width() < page.width() / 2);
    }

    void closingDuringAnExportAsksFirst_data()
    {
        QTest::addColumn<QString>("choice"); // the dialog's button, or none to dismiss it
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::newRow("wait") << u"waitAndClose"_qs << true << true;
        QTest::newRow("cancel") << u"cancelAndClose"_qs << true << false;
        QTest::newRow("dismissed") << QString() << false << true;
    }

    void closingDuringAnExportAsksFirst()
    {
        QFETCH(QString, choice);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        // The one worker is held, so the export waits its turn until the test lets it go.
        struct HeldWorkers {
            QSemaphore hold;
            int threads = QThreadPool::globalInstance()->maxThreadCount();
            HeldWorkers()
            {
                QThreadPool::globalInstance()->setMaxThreadCount(1);
                QSemaphore started;
                (void)QtConcurrent::run([this, &started] {
                    started.release();
                    hold.acquire();
                });
                started.acquire();
            }
            void release() { hold.release(); }
            ~HeldWorkers()
            {
                release();
                QThreadPool::globalInstance()->waitForDone();
                QThreadPool::globalInstance()->setMaxThreadCount(threads);
            }
        } workers;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"log.txt"_qs);
        PageFixture fixture;
        auto *receive = fixture.page.findChild<ReceivePanel *>();
        receive->exportTo(path);
        QVERIFY(receive->isExporting());

        QVERIFY(!fixture.page.close());
        QVERIFY(fixture.page.isVisible());
        CloseExportDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = fixture.page.findChild<CloseExportDialog *>()) && dialog->isVisible());
        if (choice.isEmpty())
            dialog->reject();
        else
            QTest::mouseClick(dialog->findChild<QAbstractButton *>(choice), Qt::LeftButton);
        // Nothing closes while the export still runs.
        QVERIFY(fixture.page.isVisible());

        workers.release();
        QTRY_VERIFY(!receive->isExporting());
        QTRY_COMPARE(fixture.page.isVisible(), !closes);
        QCOMPARE(QFile::exists(path), written);
    }

    void keyboardSavesAndEscapeCloses()
    {
        PageFixture fixture({999, 800});
        HomePage &page = fixture.page;
        QVERIFY(QTest::qWaitForWindowActive(&page));

        // Ctrl+S saves from anywhere in the window.
        fixture.state.touch();
        QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!fixture.state.dirty);
        QVERIFY(fixture.state.lastSaved);

        // Escape closes the drawer...
        page.drawer()->open();
        QTRY_VERIFY(page.drawer()->isVisible());
        QTest::keyClick(&page, Qt::Key_Escape);
        QVERIFY(!page.drawer()->isOpen());
        QTRY_VERIFY(!page.drawer()->isVisible());

        // ... and a dialog, whose close button says so.
        Q_EMIT page.topBar()->settingsRequested();
        QPointer<QDialog> dialog = page.findChild<QDialog *>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        const QList<IconAction *> actions = dialog->findChildren<IconAction *>();
        QVERIFY(std::any_of(actions.begin(), actions.end(),
                            [](const IconAction *action) { return action->toolTip() == u"关闭  Esc"_qs; }));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(dialog.isNull());
    }

    void pressOnTheBarMovesTheWindowBelowTheResizeZone()
    {
        PageFixture fixture;
        QWindow *window = fixture.page.windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(300, 4));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(300, 4));
        QTest::qWait(50);
        QVERIFY(!fixture.methods().contains(QStringLiteral("startDrag")));

        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(300, 7));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(300, 7));
        QTRY_COMPARE(fixture.methods().count(QStringLiteral("startDrag")), 1);

        // A press on a tab selects it and does not move the window.
        fixture.calls.clear();
        ChannelTab *tab = fixture.page.topBar()->tabs().at(1);
        const QPoint onTab = tab->mapTo(&fixture.page, tab->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, {}, onTab);
        QTRY_COMPARE(fixture.state.settings.channel, ChannelKind::ble);
        QTest::qWait(50);
        QVERIFY(fixture.calls.isEmpty());
    }

    void windowButtonsMinimizeAndClose()
    {
        PageFixture fixture;
        QWindow *window = fixture.page.windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(1440 - 42 - 21, 20));
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(1440 - 21, 20));
        QTRY_COMPARE(fixture.methods(), (QStringList{QStringLiteral("minimize"), QStringLiteral("close")}));
    }

    void resizeZonesShowCursorAndAskForResize_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("edge");
        QTest::addColumn<int>("cursor");
        QTest::newRow("top-left") << QPoint(3, 3) << 13 << int(Qt::SizeFDiagCursor);
        QTest::newRow("top-right") << QPoint(1437, 2) << 14 << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-left") << QPoint(6, 894) << 16 << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-right") << QPoint(1439, 899) << 17 << int(Qt::SizeFDiagCursor);
        QTest::newRow("left") << QPoint(0, 400) << 10 << int(Qt::SizeHorCursor);
        QTest::newRow("right") << QPoint(1434, 400) << 11 << int(Qt::SizeHorCursor);
        QTest::newRow("top") << QPoint(700, 6) << 12 << int(Qt::SizeVerCursor);
        QTest::newRow("bottom") << QPoint(700, 895) << 15 << int(Qt::SizeVerCursor);
    }

    void resizeZonesShowCursorAndAskForResize()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, edge);
        QFETCH(int, cursor);
        PageFixture fixture;
        QWindow *window = fixture.page.windowHandle();
        QTest::mouseMove(window, pos);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(int(QGuiApplication::overrideCursor()->shape()), cursor);
        QTest::mousePress(window, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(window, Qt::LeftButton, {}, pos);
        QTRY_VERIFY(!fixture.calls.isEmpty());
        QCOMPARE(fixture.calls.first().method, QStringLiteral("startResize"));
        QCOMPARE(fixture.calls.first().argument.toInt(), edge);

        QTest::mouseMove(window, QPoint(700, 400));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void statusBarShowsTheSession()
    {
        PageFixture fixture;
        AppState &state = fixture.state;
        state.settings.channel = ChannelKind::tcpClient;
        state.settings.network.host = QStringLiteral("127.0.0.1");
        state.settings.network.port = 7000;
        state.txBytes = 12;
        state.rxBytes = 345678;
        state.rxRate = 1536;
        state.configPath = QStringLiteral("/tmp/q/config.xml");
        state.connected = true;
        state.notifyListeners();
        const QStringList expected{QStringLiteral("已连接"), QStringLiteral("TCP 客户端"),
                                   QStringLiteral("127.0.0.1:7000"), QStringLiteral("TX 12"),
                                   QStringLiteral("RX 345678"), QStringLiteral("1.5 KB/s"),
                                   QStringLiteral("配置 /tmp/q/config.xml"), QStringLiteral("v1.0.1")};
        QTRY_COMPARE(fixture.page.statusBar()->texts(), expected);
        QCOMPARE(fixture.page.statusBar()->dot()->tone(), &Pal::ok);
        QVERIFY(fixture.page.statusBar()->dot()->glows());
        QCOMPARE(fixture.page.statusBar()->height(), 24);
        QCOMPARE(fixture.page.topBar()->height(), 40);
    }

    void rateIsKilobytesWithOneDecimal_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("idle") << 0.0 << QStringLiteral("0.0 KB/s");
        QTest::newRow("1024") << 1024.0 << QStringLiteral("1.0 KB/s");
        QTest::newRow("100") << 100.0 << QStringLiteral("0.1 KB/s");
        QTest::newRow("1 MB") << 1048576.0 << QStringLiteral("1024.0 KB/s");
    }

    void rateIsKilobytesWithOneDecimal()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(StatusBar::rateText(bytes), text);
    }

    // A chosen device whose connect failed is not shown as connected.
    void bleShowsTheConnectionNotTheChoice()
    {
        PageFixture fixture;
        fixture.state.settings.channel = ChannelKind::ble;
        fixture.state.connected = false;
        fixture.state.openFailed = true;
        fixture.state.selectedDevice = BleDevice{.id = QStringLiteral("AA:BB"), .name = QStringLiteral("Sensor")};
        fixture.state.notifyListeners();
        QTRY_COMPARE(fixture.page.statusBar()->texts().first(), QStringLiteral("打开失败"));
        QVERIFY(!fixture.page.topBar()->brand()->dot()->glows());

        fixture.state.connected = true;
        fixture.state.openFailed = false;
        fixture.state.notifyListeners();
        QTRY_COMPARE(fixture.page.statusBar()->texts().first(), QStringLiteral("已连接"));
        QCOMPARE(fixture.page.topBar()->brand()->dot()->tone(), &Pal::ok);
        QVERIFY(fixture.page.topBar()->brand()->dot()->glows());
    }

    void floodOfChangesRefreshesOncePerFrame()
    {
        PageFixture fixture;
        for (int i = 1; i <= 5000; ++i) {
            fixture.state.rxBytes = i;
            fixture.state.notifyListeners();
        }
        QCOMPARE(fixture.page.statusBar()->texts().at(4), QStringLiteral("RX 0"));
        QTRY_COMPARE(fixture.page.statusBar()->texts().at(4), QStringLiteral("RX 5000"));
    }
};

QTEST_MAIN(TestHomePage)
#include "test_home_page.moc"
