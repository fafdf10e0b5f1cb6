// The channel panel: its heading, the tab it shows for each channel, and the
// connect bar's label, icon and action in every state.
#include "support/ble_session_fixture.h"
#include "support/ui_session.h"
#include "support/wheel_turn.h"

#include "ui/controls/app_button.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/home_page.h"
#include "ui/left_panel.h"
#include "ui/status_bar.h"
#include "ui/tabs/serial_params_editor.h"
#include "ui/tabs/serial_tab.h"
#include "ui/tabs/tcp_client_tab.h"
#include "ui/tabs/tcp_server_tab.h"
#include "ui/tabs/udp_tab.h"
#include "ui/window_channel.h"

#include <QHostAddress>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>

Q_DECLARE_METATYPE(ChannelKind)

class TestLeftPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { keepPublicIpOnLoopback(); }
    void init() { forgetSavedConfig(); }

    void headerNamesTheChannelAndShowsUnsavedChanges()
    {
        UiSession session;
        auto *panel = new LeftPanel(session.state);
        ThemedWindow window(session.state, panel, {360, 900});
        QCOMPARE(panel->header()->title(), u"串口 配置"_qs);
        QCOMPARE(panel->header()->subtitle(), u"COM / USB / Root"_qs);
        QVERIFY(!panel->header()->showsUnsavedDot());

        session.state.setChannel(ChannelKind::udp);
        QTRY_COMPARE(panel->header()->title(), u"UDP 配置"_qs);
        QCOMPARE(panel->header()->subtitle(), u"Datagram"_qs);
        QVERIFY(panel->header()->showsUnsavedDot());

        session.state.saveConfig();
        QTRY_VERIFY(!panel->header()->showsUnsavedDot());
    }

    void wheelScrollsThePanelPastItsDropdowns()
    {
        UiSession session;
        AppState &state = session.state;
        auto *panel = new LeftPanel(state);
        ThemedWindow window(state, panel, {300, 420});
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *scroller = panel->findChild<QScrollArea *>();
        MiniDropdown *parity = panel->findChild<SerialTab *>()->paramsEditor()->parityBox();
        QTRY_VERIFY(scroller->verticalScrollBar()->maximum() > 0);
        scroller->ensureWidgetVisible(parity);
        const int scrolled = scroller->verticalScrollBar()->value();
        state.dirty = false;
        for (int notch = 0; notch < 3; ++notch)
            turnWheelOver(parity);
        QCOMPARE(state.settings.serial.parity, u"none"_qs);
        QVERIFY(!state.dirty);
        QVERIFY(scroller->verticalScrollBar()->value() > scrolled);
    }

    void eachChannelHasItsTab_data()
    {
        QTest::addColumn<ChannelKind>("kind");
        QTest::addColumn<QByteArray>("tabClass");
        QTest::newRow("serial") << ChannelKind::serial << QByteArray("SerialTab");
        QTest::newRow("ble") << ChannelKind::ble << QByteArray("BleTab");
        QTest::newRow("tcp client") << ChannelKind::tcpClient << QByteArray("TcpClientTab");
        QTest::newRow("tcp server") << ChannelKind::tcpServer << QByteArray("TcpServerTab");
        QTest::newRow("udp") << ChannelKind::udp << QByteArray("UdpTab");
    }

    void eachChannelHasItsTab()
    {
        QFETCH(ChannelKind, kind);
        QFETCH(QByteArray, tabClass);
        UiSession session;
        auto *panel = new LeftPanel(session.state);
        ThemedWindow window(session.state, panel, {360, 900});
        const QPointer<QWidget> first = panel->tab();
        session.state.setChannel(kind);
        QTRY_COMPARE(panel->tabKind(), kind);
        QCOMPARE(QByteArray(panel->tab()->metaObject()->className()), tabClass);
        // Qt shows a widget put into a shown layout from the event loop, one
        // turn after the switch.
        QTRY_VERIFY(panel->tab()->isVisible());
        QVERIFY(panel->scrollArea()->isAncestorOf(panel->tab()));
        if (kind != ChannelKind::serial)
            QVERIFY(first.isNull()); // the old tab is gone, not hidden
    }

    void homePageHoldsThePanel()
    {
        UiSession session;
        WindowChannel channel;
        HomePage page(session.state, channel);
        page.resize(1440, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *panel = page.leftArea()->findChild<LeftPanel *>();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->width(), HomePage::leftPanelWidth(1440));
        QVERIFY(qobject_cast<SerialTab *>(panel->tab()));
        // The tab sits 10 in from both sides of the panel.
        const QPoint tabLeft = panel->tab()->mapTo(panel, QPoint(0, 0));
        QCOMPARE(tabLeft.x(), LeftPanel::tabSideSpace);
        QCOMPARE(panel->tab()->width(), panel->width() - 2 * LeftPanel::tabSideSpace);
        QCOMPARE(panel->connectBar()->button()->height(), ConnectBar::buttonHeight);
    }

    void connectBarLooks_data()
    {
        QTest::addColumn<ChannelKind>("kind");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("device");
        QTest::addColumn<bool>("connecting");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("power");
        QTest::newRow("serial closed") << ChannelKind::serial << false << false << false << u"打开端口"_qs << false;
        QTest::newRow("serial open") << ChannelKind::serial << true << false << false << u"关闭端口"_qs << true;
        QTest::newRow("udp open") << ChannelKind::udp << true << false << false << u"关闭端口"_qs << true;
        QTest::newRow("ble idle") << ChannelKind::ble << false << false << false << u"连接 BLE"_qs << false;
        QTest::newRow("ble connecting, no device")
            << ChannelKind::ble << false << false << true << u"连接中…"_qs << false;
        QTest::newRow("ble connecting to a device")
            << ChannelKind::ble << false << true << true << u"连接中…"_qs << true;
        QTest::newRow("ble device chosen, not connected")
            << ChannelKind::ble << false << true << false << u"连接 BLE"_qs << false;
        QTest::newRow("ble connected") << ChannelKind::ble << true << true << false << u"断开连接"_qs << true;
    }

    void connectBarLooks()
    {
        QFETCH(ChannelKind, kind);
        QFETCH(bool, connected);
        QFETCH(bool, device);
        QFETCH(bool, connecting);
        QFETCH(QString, text);
        QFETCH(bool, power);
        UiSession session;
        auto *bar = new ConnectBar(session.state);
        ThemedWindow window(session.state, bar, {360, 50});
        AppState &state = session.state;
        state.settings.channel = kind;
        state.connected = connected;
        state.bleConnecting = connecting;
        if (device)
            state.selectedDevice = BleSession::device();
        state.notifyListeners();
        QTRY_COMPARE(bar->button()->text(), text);
        QCOMPARE(bar->button()->glyph(), std::optional(power ? Icon::powerSettingsNew : Icon::playArrow));
        QCOMPARE(bar->button()->iconSize(), QSize(ConnectBar::iconSize, ConnectBar::iconSize));
        QVERIFY(bar->button()->isEnabled());
        QCOMPARE(ConnectBar::lookOf(state).text, text);
        state.selectedDevice.reset(); // nothing to disconnect when the session goes
    }

    void buttonOpensAndClosesANetworkChannel()
    {
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        UiSession session;
        useTcpClient(session.state, peer.serverPort());
        auto *panel = new LeftPanel(session.state);
        ThemedWindow window(session.state, panel, {360, 900});
        AppButton *button = panel->connectBar()->button();
        QCOMPARE(button->text(), u"打开端口"_qs);

        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(session.state.connected);
        QTRY_COMPARE(button->text(), u"关闭端口"_qs);
        QCOMPARE(button->glyph(), std::optional(Icon::powerSettingsNew));

        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!session.state.connected && !session.state.link());
        QTRY_COMPARE(button->text(), u"打开端口"_qs);
        QVERIFY(hasSysLine(session.state, u"已关闭 TCP 客户端"_qs));
    }

    void droppedLinkShowsRedUntilOnePressReopens()
    {
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        UiSession session;
        AppState &state = session.state;
        useTcpClient(state, peer.serverPort());
        WindowChannel channel;
        HomePage page(state, channel);
        new ThemeController(state, &page);
        page.resize(1440, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        AppButton *button = page.leftArea()->findChild<LeftPanel *>()->connectBar()->button();
        const Pal pal = Pal::of(button);
        // The button's fill, beside its rounded corner and clear of the label.
        const auto fill = [button] { return button->grab().toImage().pixelColor(4, button->height() / 2); };
        const auto connectionText = [&page] { return page.statusBar()->texts().first(); };

        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(state.connected && peer.hasPendingConnections());
        QTRY_COMPARE(connectionText(), u"已连接"_qs);
        QCOMPARE(fill(), pal.accent);

        peer.nextPendingConnection()->close();
        QTRY_COMPARE(connectionText(), u"已断开"_qs);
        // The bar and the status bar each refresh on their own turn.
        QTRY_COMPARE(button->text(), u"打开端口"_qs);
        QTRY_COMPARE(fill(), pal.error);

        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(state.connected);
        QTRY_COMPARE(connectionText(), u"已连接"_qs);
        QTRY_COMPARE(button->text(), u"关闭端口"_qs);
        QTRY_COMPARE(fill(), pal.accent);
        QVERIFY(peer.hasPendingConnections() || peer.waitForNewConnection(5000));
    }

    void bleButtonScansWhenNoDeviceIsListed()
    {
        BleSession ble;
        scanFinds(ble.state);
        auto *bar = new ConnectBar(ble.state);
        ThemedWindow window(ble.state, bar, {360, 50});
        QTRY_COMPARE(bar->button()->text(), u"连接 BLE"_qs);
        QTest::mouseClick(bar->button(), Qt::LeftButton);
        QTRY_COMPARE(ble.central->scans.size(), 1);
        QVERIFY(ble.central->connects.isEmpty());
        ble.state.stopBleScan();
    }

    void bleButtonConnectsTheFirstListedDevice()
    {
        BleSession ble;
        scanFinds(ble.state);
        ble.state.bleDevices = {BleSession::device(u"AA:00:00:00:00:01"_qs, u"Z-First"_qs),
                                BleSession::device(u"AA:00:00:00:00:02"_qs, u"Z-Second"_qs)};
        auto *bar = new ConnectBar(ble.state);
        ThemedWindow window(ble.state, bar, {360, 50});
        QTest::mouseClick(bar->button(), Qt::LeftButton);
        QCOMPARE(ble.state.selectedDevice->id, u"AA:00:00:00:00:01"_qs);
        QTRY_COMPARE(ble.central->connects, QStringList{u"AA:00:00:00:00:01"_qs});
        QVERIFY(ble.central->scans.isEmpty());
        QTRY_VERIFY(ble.state.connected);
        QTRY_COMPARE(bar->button()->text(), u"断开连接"_qs);

        QTest::mouseClick(bar->button(), Qt::LeftButton);
        QVERIFY(!ble.state.selectedDevice);
        QTRY_COMPARE(ble.central->disconnects, QStringList{u"AA:00:00:00:00:01"_qs});
        QTRY_COMPARE(bar->button()->text(), u"连接 BLE"_qs);
    }

    void bleButtonWhileConnectingDisconnects()
    {
        BleSession ble;
        scanFinds(ble.state);
        auto *bar = new ConnectBar(ble.state);
        ThemedWindow window(ble.state, bar, {360, 50});
        ble.state.connectBleDevice(BleSession::device());
        QVERIFY(ble.state.bleConnecting);
        // Pressed before the connection is made.
        QTest::mouseClick(bar->button(), Qt::LeftButton);
        QVERIFY(!ble.state.bleConnecting);
        QVERIFY(!ble.state.selectedDevice);
        QTest::qWait(50);
        QVERIFY(!ble.state.connected);
        QTRY_COMPARE(bar->button()->text(), u"连接 BLE"_qs);
    }
};

QTEST_MAIN(TestLeftPanel)
#include "test_left_panel.moc"
