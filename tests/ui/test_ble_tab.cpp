// The BLE tab over a real session whose central is a fake: what it shows of the
// session, how its edits reach the session, the filter rows' switching, the
// device tiles' connect and the service browser's lock actions, and typing
// through a flood of advertising reports.
#include "support/refresh_wait.h"
#include "support/ble_session_fixture.h"
#include "support/number_entry.h"
#include "support/session_fixture.h"
#include "support/widget_lookup.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/num_box.h"
#include "ui/controls/status_dot.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/adv_dialog.h"
#include "ui/tabs/ble_tab.h"
#include "ui/tabs/device_tile.h"
#include "ui/tabs/filter_field.h"
#include "ui/tabs/lock_row.h"
#include "ui/tabs/service_browser.h"
#include "ui/theme/pal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

BleDevice scanned(const QString &id, const QString &name, int rssi)
{
    BleDevice device = BleSession::device(id, name);
    device.rssi = rssi;
    return device;
}

// A BLE session with two scanned devices and the tab on it, as wide as the
// channel panel shows it.
struct TabFixture {
    // The order of these three members matters: state refers into session and tab is built on
    // state. Destruction runs backwards, so the tab goes while the session it refers to still
    // exists.
    BleSession session;
    AppState &state = session.state;
    BleTab tab{state};

    TabFixture()
    {
        state.bleDevices = {scanned(u"C4:7C:8D:6A:12:34"_qs, u"Z-Sensor"_qs, -52),
                            scanned(u"E8:31:CD:00:7A:02"_qs, u"HM-10"_qs, -70)};
        // Writing to the state's fields announces nothing by itself. Each direct change in these
        // tests needs notifyListeners() and then settle() before the widgets are checked.
        state.notifyListeners();
        tab.resize(340, 1400);
        tab.show();
        settle();
    }
    // Lets the tab catch up with the session's announcements.
    void settle() const { settleRefreshes(); }
    // The named label must exist, since the result of findChild is dereferenced unchecked.
    QString text(const char *name) const { return tab.findChild<ToneLabel *>(QLatin1String(name))->text(); }
    // Returns the first chip with this label, or null if there is none; the callers use the result
    // directly, so a renamed label stops them here.
    ChipButton *chip(const QString &label) const
    {
        for (ChipButton *chip : tab.findChildren<ChipButton *>()) {
            if (chip->label() == label)
                return chip;
        }
        return nullptr;
    }
    static QLineEdit *editor(FilterField *row) { return row->input()->editor(); }
    static QString shown(FilterField *row) { return editor(row)->text(); }
    static bool editable(FilterField *row) { return row->input()->isEnabled(); }
    // Keys go in at the editor's cursor and replace any selection, so the result depends on what
    // the row already shows: "ab" typed after "Z" gives "Zab".
    void typeInto(FilterField *row, const QString &text) const { QTest::keyClicks(editor(row), text); }
    void clear(FilterField *row) const
    {
        // Selecting everything first lets one Backspace empty the field in a single change,
        // without passing through shorter texts that would each reach the session.
        editor(row)->selectAll();
        QTest::keyClick(editor(row), Qt::Key_Backspace);
    }
};

using TabAction = std::function<void(TabFixture &)>;
using SessionCheck = std::function<bool(const AppState &)>;

} // namespace

// std::function types need this declaration before they can be stored in a test data column.
Q_DECLARE_METATYPE(TabAction)
Q_DECLARE_METATYPE(SessionCheck)

class TestBleTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    // Takes one fixture through scanning, connecting, connected, failed and empty. The fields are
    // set directly, so these checks concern only how the tab draws a state, not how the session
    // gets there.
    void showsTheSessionsValues()
    {
        TabFixture f;
        QCOMPARE(f.text("scanCount"), u"2 个设备"_qs);
        QCOMPARE(f.tab.findChild<QPushButton *>(u"scanButton"_qs)->text(), u"扫描设备"_qs);
        QCOMPARE(f.tab.deviceTiles().size(), 2);
        QCOMPARE(f.tab.deviceTiles().at(1)->device().name, u"HM-10"_qs);
        QVERIFY(!f.tab.showsConnection());
        QCOMPARE(f.text("serviceCount"), u"0 个服务"_qs);
        QVERIFY(!f.tab.txLock()->isLocked());

        // These fields are changed together and announced once; the tab has to pick all of them up
        // from one refresh.
        f.state.bleScanning = true;
        f.state.settings.ble.onlyConnectable = true;
        f.state.settings.ble.dedup = false;
        f.state.settings.ble.filterName = true;
        f.state.settings.ble.namePrefix = u"Z-"_qs;
        f.state.settings.ble.manufacturerFilter = u"4C 00 02 15"_qs;
        f.state.notifyListeners();
        f.settle();
        QCOMPARE(f.text("scanCount"), u"扫描中…"_qs);
        QCOMPARE(f.tab.findChild<QPushButton *>(u"scanButton"_qs)->text(), u"停止扫描"_qs);
        QVERIFY(f.chip(u"可连接"_qs)->isSelected());
        QVERIFY(!f.chip(u"同一设备去重"_qs)->isSelected());
        QCOMPARE(FilterField::labelWidth, 64);
        QCOMPARE(TabFixture::shown(f.tab.nameFilter()), u"Z-"_qs);
        QVERIFY(f.tab.nameFilter()->toggle()->isChecked());
        // This row has no flag in the settings: an empty filter text is what makes it off. The
        // name row above has filterName besides its prefix.
        QVERIFY(!f.tab.serviceFilter()->toggle()->isChecked());
        QCOMPARE(TabFixture::shown(f.tab.serviceFilter()), QString());
        QVERIFY(!TabFixture::editable(f.tab.serviceFilter()));
        QCOMPARE(TabFixture::shown(f.tab.manufacturerFilter()), u"4C 00 02 15"_qs);

        // A device being connected: the connection section says so in the warn colour.
        f.state.selectedDevice = f.state.bleDevices.at(1);
        // While connecting, the section shows a progress text in place of the device's name,
        // although the device is already selected and its tile marked.
        f.state.bleConnecting = true;
        f.state.notifyListeners();
        f.settle();
        QVERIFY(f.tab.showsConnection());
        QCOMPARE(f.text("connectionName"), u"连接中…"_qs);
        // The tone is a pointer to a member of Pal, so this checks which colour is chosen and not
        // its value in a particular theme.
        QCOMPARE(f.tab.findChild<StatusDot *>()->tone(), &Pal::warn);
        QVERIFY(f.tab.deviceTiles().at(1)->isSelected());
        QVERIFY(!f.tab.deviceTiles().at(0)->isSelected());
        f.state.bleConnecting = false;
        f.state.connected = true;
        f.state.notifyListeners();
        f.settle();
        QCOMPARE(f.text("connectionName"), u"HM-10"_qs);
        QCOMPARE(f.tab.findChild<StatusDot *>()->tone(), &Pal::ok);
        // A connect that failed: the error colour and the reason, and the
        // tile offers to connect again.
        f.state.connected = false;
        // A selected device that is neither connecting nor connected counts as failed here: the
        // name and the session's status are joined with a dot.
        f.state.status = u"连接失败"_qs;
        f.state.notifyListeners();
        f.settle();
        QCOMPARE(f.text("connectionName"), u"HM-10 · 连接失败"_qs);
        QCOMPARE(f.tab.findChild<StatusDot *>()->tone(), &Pal::error);
        // Clears the selection so the failed connection does not carry over into the empty-list
        // check.
        f.state.selectedDevice.reset();

        // An empty list says how to fill it.
        f.state.bleScanning = false;
        f.state.bleDevices.clear();
        f.state.notifyListeners();
        f.settle();
        QCOMPARE(f.text("scanCount"), u"0 个设备"_qs);
        QVERIFY(f.tab.deviceTiles().isEmpty());
        const auto labels = f.tab.findChildren<ToneLabel *>();
        // The label's presence is not enough. It must also be visible, so a hint that exists but
        // is hidden does not pass.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const ToneLabel *label) {
            return label->text() == u"点击「扫描设备」开始搜索"_qs && label->isVisible();
        }));
    }

    // Each row pairs an edit made through the tab's controls with a check on the session's state.
    // The checks are written against the starting settings, so a changed default can break a row
    // although the control still works.
    void editsReachTheSessionWithTouch_data()
    {
        QTest::addColumn<TabAction>("edit");
        QTest::addColumn<SessionCheck>("stored");

        QTest::newRow("only connectable") << TabAction([](TabFixture &f) { f.chip(u"可连接"_qs)->click(); })
                                          << SessionCheck([](const AppState &s) { return s.settings.ble.onlyConnectable; });
        // De-duplication starts on, so one click turns it off; hence the negated check.
        // Auto-reconnect below works the same way.
        QTest::newRow("dedup") << TabAction([](TabFixture &f) { f.chip(u"同一设备去重"_qs)->click(); })
                               << SessionCheck([](const AppState &s) { return !s.settings.ble.dedup; });
        QTest::newRow("name switch") << TabAction([](TabFixture &f) { f.tab.nameFilter()->toggle()->click(); })
                                     << SessionCheck([](const AppState &s) { return s.settings.ble.filterName; });
        // The field is disabled until its switch is on and the tab has refreshed, and a disabled
        // editor takes no keys, so settle() must come before the typing. The stored prefix "Z"
        // appears first and the keys follow it, giving "Zab".
        QTest::newRow("name prefix") << TabAction([](TabFixture &f) {
            f.tab.nameFilter()->toggle()->click();
            f.settle();
            f.typeInto(f.tab.nameFilter(), u"ab"_qs);
        }) << SessionCheck([](const AppState &s) { return s.settings.ble.namePrefix == u"Zab"_qs; });
        // Switching on an empty row fills in a starting text, because an empty text would mean off
        // again.
        QTest::newRow("service switch on")
            << TabAction([](TabFixture &f) { f.tab.serviceFilter()->toggle()->click(); })
            << SessionCheck([](const AppState &s) { return s.settings.ble.serviceFilter == u"6E400001"_qs; });
        QTest::newRow("manufacturer switch on")
            << TabAction([](TabFixture &f) { f.tab.manufacturerFilter()->toggle()->click(); })
            << SessionCheck([](const AppState &s) { return s.settings.ble.manufacturerFilter == u"4C 00"_qs; });
        // The switch fills in "4C 00" and the typed " 02" is appended to it. The leading space is
        // part of the input, giving "4C 00 02".
        QTest::newRow("manufacturer text") << TabAction([](TabFixture &f) {
            f.tab.manufacturerFilter()->toggle()->click();
            f.settle();
            f.typeInto(f.tab.manufacturerFilter(), u" 02"_qs);
        }) << SessionCheck([](const AppState &s) { return s.settings.ble.manufacturerFilter == u"4C 00 02"_qs; });
        // The chips stand for 23, 247 and 517 in that order, so index 2 is the largest.
        QTest::newRow("MTU 517") << TabAction([](TabFixture &f) { f.tab.mtuChips().at(2)->click(); })
                                 << SessionCheck([](const AppState &s) { return s.settings.ble.mtu == 517.0; });
        // Emitting activated stands in for a user's choice without opening the list. findData
        // turns the mode into its index, so the row does not depend on the order of the entries.
        QTest::newRow("write mode") << TabAction([](TabFixture &f) {
            auto *modes = f.tab.findChild<MiniDropdown *>();
            Q_EMIT modes->activated(modes->findData(static_cast<int>(BleWriteMode::withoutResponse)));
        }) << SessionCheck([](const AppState &s) { return s.settings.ble.writeMode == BleWriteMode::withoutResponse; });
        QTest::newRow("packet gap") << TabAction([](TabFixture &f) {
            enterNumber(f.tab.findChild<NumBox *>(), u"250"_qs);
        }) << SessionCheck([](const AppState &s) { return s.settings.ble.writeGapMs == 250; });
        // Input above the limit is stored as the limit: 999 becomes 500, and the edit still marks
        // the session as changed.
        QTest::newRow("packet gap above 500") << TabAction([](TabFixture &f) {
            enterNumber(f.tab.findChild<NumBox *>(), u"999"_qs);
        }) << SessionCheck([](const AppState &s) { return s.settings.ble.writeGapMs == 500; });
        QTest::newRow("auto-reconnect") << TabAction([](TabFixture &f) {
            f.tab.findChild<MiniSwitch *>(u"autoReconnect"_qs)->click();
        }) << SessionCheck([](const AppState &s) { return !s.settings.ble.autoReconnect; });
        QTest::newRow("clear list")
            << TabAction([](TabFixture &f) { f.tab.findChild<IconAction *>(u"clearDevices"_qs)->click(); })
            << SessionCheck([](const AppState &s) { return s.bleDevices.isEmpty(); });
    }

    void editsReachTheSessionWithTouch()
    {
        QFETCH(TabAction, edit);
        QFETCH(SessionCheck, stored);
        TabFixture f;
        // The connection settings show while a device is chosen.
        f.state.selectedDevice = f.state.bleDevices.first();
        f.state.notifyListeners();
        f.settle();
        QVERIFY(f.tab.showsConnection());
        // The fixture's own writes and the selection must leave the session unmarked; otherwise
        // the dirty check after the edit would prove nothing.
        QVERIFY(!f.state.dirty);
        edit(f);
        // Checked without another settle(), so an edit has to reach the session at once; only the
        // way back to the widgets is delayed.
        QVERIFY(stored(f.state));
        QVERIFY(f.state.dirty);
        // The edit must also have started the timer for automatic saving, not just set the flag.
        QVERIFY(f.state.autoSaveTimer().isActive());
    }

    // The rows sit on both sides of each boundary: -60 and stronger is ok, -61 to -75 is warn, and
    // -76 is error.
    void rssiColours_data()
    {
        QTest::addColumn<int>("rssi");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("-40") << -40 << Pal::dark().ok;
        QTest::newRow("-60") << -60 << Pal::dark().ok;
        QTest::newRow("-61") << -61 << Pal::dark().warn;
        QTest::newRow("-75") << -75 << Pal::dark().warn;
        QTest::newRow("-76") << -76 << Pal::dark().error;
    }

    void rssiColours()
    {
        QFETCH(int, rssi);
        QFETCH(QColor, colour);
        TabFixture f;
        f.state.bleDevices[1].rssi = rssi;
        f.state.notifyListeners();
        f.settle();
        const QString text = QString::number(rssi) + u" dBm"_qs;
        const ToneLabel *shown = nullptr;
        // The label is found by its text, so this also checks the "dBm" wording. If no label
        // matches, shown stays null and the test stops before reading a colour.
        for (const ToneLabel *label : f.tab.deviceTiles().at(1)->findChildren<ToneLabel *>()) {
            if (label->text() == text)
                shown = label;
        }
        QVERIFY(shown);
        // Reads the colour from the palette role the label draws its text with, so no pixels have
        // to be compared.
        QCOMPARE(shown->palette().color(shown->foregroundRole()), colour);
    }

    // The MTU is a double, and both the text and the active chip follow its rounded value. 246.6
    // becomes 247 and selects chip 1, 246.4 becomes 246 and selects none, and 516.5 rounds up to
    // 517 and selects chip 2.
    void mtuChipFollowsTheRoundedMtu_data()
    {
        QTest::addColumn<double>("mtu");
        QTest::addColumn<int>("activeChip"); // -1: none
        QTest::addColumn<QString>("current");
        QTest::newRow("23") << 23.0 << 0 << u"当前 23"_qs;
        QTest::newRow("246.6") << 246.6 << 1 << u"当前 247"_qs;
        QTest::newRow("246.4") << 246.4 << -1 << u"当前 246"_qs;
        QTest::newRow("516.5") << 516.5 << 2 << u"当前 517"_qs;
        QTest::newRow("185") << 185.0 << -1 << u"当前 185"_qs;
    }

    void mtuChipFollowsTheRoundedMtu()
    {
        QFETCH(double, mtu);
        QFETCH(int, activeChip);
        TabFixture f;
        f.state.selectedDevice = f.state.bleDevices.first();
        f.state.settings.ble.mtu = mtu;
        f.state.notifyListeners();
        f.settle();
        // QTEST compares with the data column of that name, which is why "current" is not fetched
        // above.
        QTEST(f.text("mtuNow"), "current");
        const QList<ChipButton *> chips = f.tab.mtuChips();
        QCOMPARE(chips.size(), 3);
        // Checks each chip, so a second selected one would fail too. With activeChip at -1 no
        // index matches and all must be unselected.
        for (qsizetype i = 0; i < chips.size(); ++i)
            QCOMPARE(chips.at(i)->isSelected(), i == activeChip);
    }

    void filterRowsSwitchWithTheirText()
    {
        TabFixture f;
        FilterField *service = f.tab.serviceFilter();
        service->toggle()->click();
        f.settle();
        QVERIFY(service->toggle()->isChecked());
        QVERIFY(TabFixture::editable(service));
        QCOMPARE(TabFixture::shown(service), u"6E400001"_qs);

        // Emptying the text turns the row off.
        f.clear(service);
        // The stored text changes with the key press, but the switch and the field follow only
        // after the refresh below.
        QCOMPARE(f.state.settings.ble.serviceFilter, QString());
        f.settle();
        QVERIFY(!service->toggle()->isChecked());
        QVERIFY(!TabFixture::editable(service));
        QCOMPARE(TabFixture::shown(service), QString());
        // Turning the row on again brings back the starting text, although the field was emptied
        // by hand.
        service->toggle()->click();
        f.settle();
        QCOMPARE(TabFixture::shown(service), u"6E400001"_qs);

        // The name row keeps its prefix while off, and shows it again when on.
        FilterField *name = f.tab.nameFilter();
        QVERIFY(!TabFixture::editable(name));
        QCOMPARE(TabFixture::shown(name), QString());
        name->toggle()->click();
        f.settle();
        QCOMPARE(TabFixture::shown(name), u"Z"_qs);
        // Unlike the service row, this one stays on when emptied, because filterName is kept apart
        // from the prefix.
        f.clear(name);
        f.settle();
        QVERIFY(name->toggle()->isChecked());
        QVERIFY(f.state.settings.ble.filterName);

        // The manufacturer text reaches neither the scan nor the list.
        FilterField *manufacturer = f.tab.manufacturerFilter();
        manufacturer->toggle()->click();
        f.settle();
        f.typeInto(manufacturer, u" 02 15"_qs);
        QCOMPARE(f.state.settings.ble.manufacturerFilter, u"4C 00 02 15"_qs);
        // Neither fixture device was given manufacturer data, yet both tiles remain with the
        // filter set.
        QCOMPARE(f.tab.deviceTiles().size(), 2);
        f.state.scanBle();
        // The scan request reaches the fake central some time after scanBle() returns, so its
        // record has to be waited for.
        QTRY_COMPARE(f.session.central->scans.size(), 1);
        const BleScanFilter filter = f.session.central->scans.first();
        // The service text filled in earlier in this test is still set, so it is the one filter
        // passed on.
        QCOMPARE(filter.serviceUuids, QStringList{u"6E400001"_qs});
        // The name filter is on but its prefix was emptied. The scan must then carry no prefix at
        // all, rather than a list holding an empty one.
        QVERIFY(filter.namePrefixes.isEmpty());
        QVERIFY(!filter.connectableOnly);
    }

    void typingSurvivesAFloodOfReports()
    {
        TabFixture f;
        f.state.settings.ble.filterName = true;
        f.state.settings.ble.dedup = false;
        f.state.notifyListeners();
        f.settle();
        f.state.scanBle();
        // The reports below are sent only once the session's pump timer runs, that is, after the
        // scan has really begun.
        QTRY_VERIFY(f.state.advPumpTimer.isActive());

        QLineEdit *editor = TabFixture::editor(f.tab.nameFilter());
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        // Places the cursor behind the stored "Z" and drops any selection, so the typed letters
        // extend the prefix and do not replace it.
        editor->setCursorPosition(1);
        int reports = 0;
        for (const QString &typed : {u"a"_qs, u"b"_qs, u"c"_qs}) {
            QTest::keyClicks(editor, typed);
            // Each report announces a change; the tab redraws at its own pace.
            for (int i = 0; i < 500; ++i, ++reports) {
                BleScanResult result;
                // Pads the number to two digits, so i = 7 and i = 47 both give the id ending in
                // 07. There are 40 different ids in all.
                result.deviceId = u"AA:BB:CC:00:%1"_qs.arg(i % 40, 2, 10, QLatin1Char('0'));
                result.rawName = u"Dev-%1"_qs.arg(i % 40);
                // The strength runs from -40 to -89 and repeats every 50 reports, while the ids
                // repeat every 40. A device therefore reports a new value each time within a
                // burst: the first one gives -40, then -80, then -70.
                result.rssi = -40 - reports % 50;
                f.session.central->report(result);
            }
            f.settle();
            // Checked after each burst, since a refresh that replaced the editor or moved the
            // focus would lose the keys that follow.
            QVERIFY(editor->hasFocus());
        }
        QCOMPARE(editor->text(), u"Zabc"_qs);
        // The cursor must stand after the fourth character; a refresh that set the text again
        // could have moved it even with the right text in place.
        QCOMPARE(editor->cursorPosition(), 4);
        QCOMPARE(f.state.settings.ble.namePrefix, u"Zabc"_qs);
        // 1500 reports from 40 ids give one tile per id, even with de-duplication off. The two
        // fixture devices are no longer listed once the scan has run, and the typed prefix does
        // not thin out the list, as no "Dev-" name begins with it.
        QCOMPARE(f.tab.deviceTiles().size(), 40);
        // Compares the last tile with the session's last device, so a tile still showing an older
        // report fails.
        QCOMPARE(f.tab.deviceTiles().last()->device(), f.state.bleDevices.last());
    }

    void deviceTileConnectsAndDisconnects()
    {
        TabFixture f;
        // This pointer is used to the end of the test, across several refreshes, so the tab must
        // update the tile in place and not replace it.
        DeviceTile *tile = f.tab.deviceTiles().first();
        buttonWithText(tile, u"连接"_qs)->click();
        // Connecting finishes through the event loop; the checks on the tab then need a refresh as
        // well.
        QTRY_VERIFY(f.state.connected);
        f.settle();
        QCOMPARE(f.session.central->connects, QStringList{u"C4:7C:8D:6A:12:34"_qs});
        QVERIFY(tile->isSelected());
        // The connected tile loses its connect button while the other device keeps one.
        QVERIFY(!buttonWithText(tile, u"连接"_qs));
        QVERIFY(buttonWithText(f.tab.deviceTiles().at(1), u"连接"_qs));
        QVERIFY(f.tab.showsConnection());
        QCOMPARE(f.text("connectionName"), u"Z-Sensor"_qs);
        QCOMPARE(f.text("serviceCount"), u"3 个服务"_qs);

        // The browser lists the services, the first one open, and marks the
        // UART characteristics the session picked.
        const QList<ServiceBrowserTile *> services = f.tab.serviceTiles();
        QCOMPARE(services.size(), 3);
        QVERIFY(services.at(0)->isExpanded());
        QVERIFY(!services.at(1)->isExpanded());
        QVERIFY(f.tab.txLock()->isLocked());
        QVERIFY(f.tab.rxLock()->isLocked());
        // The third service's second characteristic already receives, so its lock action starts
        // disabled. It is looked at again after the unlock below.
        const CharTile *uartTx = services.at(2)->charTiles().at(1);
        QVERIFY(!uartTx->lockRxAction()->isEnabled()); // already the receive channel

        // Locking another characteristic and unlocking go through the session.
        CharTile *transparent = services.at(1)->charTiles().first();
        transparent->lockTxAction()->click();
        // The session takes the new channel during the click, while the tile's action is disabled
        // only after the refresh.
        QCOMPARE(f.state.txChar->uuid, gatt::hm10Char);
        QVERIFY(hasSysLineStartingWith(f.state, u"发送通道锁定：透传通道"_qs));
        f.settle();
        QVERIFY(!transparent->lockTxAction()->isEnabled());
        f.tab.rxLock()->unlockAction()->click();
        QVERIFY(!f.state.rxChar);
        f.settle();
        QVERIFY(!f.tab.rxLock()->isLocked());
        // Giving up the receive channel makes the characteristic that held it available for
        // locking again.
        QVERIFY(uartTx->lockRxAction()->isEnabled());

        buttonWithText(&f.tab, u"断开"_qs)->click();
        // The session counts as disconnected at once, but the central is told later, so the next
        // check waits for it.
        QVERIFY(!f.state.connected);
        QTRY_COMPARE(f.session.central->disconnects, QStringList{u"C4:7C:8D:6A:12:34"_qs});
        f.settle();
        QVERIFY(!f.tab.showsConnection());
        QVERIFY(f.tab.serviceTiles().isEmpty());
        QVERIFY(!tile->isSelected());
    }

    // Transmitting needs write or write without response, receiving needs notify or indicate, and
    // read alone allows neither. A role already held disables only its own action: in the "already
    // transmit" row receiving can still be chosen.
    void characteristicActionsFollowItsProperties_data()
    {
        QTest::addColumn<int>("props");
        QTest::addColumn<bool>("transmit");
        QTest::addColumn<bool>("receive");
        QTest::addColumn<bool>("txEnabled");
        QTest::addColumn<bool>("rxEnabled");
        // Turns the property flags into an int for the data column; fromInt in the test turns them
        // back.
        const auto p = [](BleProps props) { return static_cast<int>(props.toInt()); };
        QTest::newRow("notify only") << p(BleProp::notify) << false << false << false << true;
        QTest::newRow("indicate only") << p(BleProp::indicate) << false << false << false << true;
        QTest::newRow("read only") << p(BleProp::read) << false << false << false << false;
        QTest::newRow("write without response") << p(BleProp::writeNoResponse) << false << false << true << false;
        QTest::newRow("write and notify") << p(BleProp::write | BleProp::notify) << false << false << true << true;
        QTest::newRow("already transmit") << p(BleProp::write | BleProp::notify) << true << false << false << true;
        QTest::newRow("already receive") << p(BleProp::write | BleProp::notify) << false << true << true << false;
    }

    void characteristicActionsFollowItsProperties()
    {
        QFETCH(int, props);
        QFETCH(bool, transmit);
        QFETCH(bool, receive);
        // The tile is built on its own, without a session, so its roles are set by hand and a lock
        // request ends at the signal.
        CharTile tile(BleChar{u"0000fff1-0000-1000-8000-00805f9b34fb"_qs, u"0xFFF1"_qs, BleProps::fromInt(props)});
        tile.setRoles(transmit, receive);
        QTEST(tile.lockTxAction()->isEnabled(), "txEnabled");
        QTEST(tile.lockRxAction()->isEnabled(), "rxEnabled");
        QSignalSpy lockTx(&tile, &CharTile::lockTxRequested);
        tile.show();
        QTest::mouseClick(tile.lockTxAction(), Qt::LeftButton);
        // A disabled button ignores the mouse, so the click must give one request when the action
        // is enabled and none otherwise.
        QCOMPARE(lockTx.size(), tile.lockTxAction()->isEnabled() ? 1 : 0);
    }

    void tappingATileOpensItsAdvertisingData()
    {
        TabFixture f;
        f.state.bleDevices[1].advData = QByteArray::fromHex("02010603030F18");
        f.state.notifyListeners();
        f.settle();
        DeviceTile *tile = f.tab.deviceTiles().at(1);
        // The point lies near the tile's upper left corner, on its body and away from the connect
        // button; the check on connects below confirms that the click started no connection.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 10));
        auto *dialog = f.tab.findChild<AdvDialog *>();
        QVERIFY(dialog);
        // The dialog must hold the whole device, including the payload set above, and not just the
        // same id.
        QCOMPARE(dialog->device(), f.state.bleDevices.at(1));
        QVERIFY(f.session.central->connects.isEmpty());
        // Closes the dialog while the fixture that owns the tab is still alive.
        dialog->close();
    }
};

QTEST_MAIN(TestBleTab)
#include "test_ble_tab.moc"
