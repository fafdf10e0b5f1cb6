// The serial tab: the port list and its refresh, the hint row and root check,
// the parameter editor writing back into the session, and the port details.
#include "support/refresh_wait.h"
#include "support/pty_pair.h"
#include "support/number_entry.h"
#include "support/ui_session.h"

#include "ui/controls/icon_action.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/num_box.h"
#include "ui/controls/progress_ring.h"
#include "ui/controls/tone_label.h"
#include "ui/tabs/port_dropdown.h"
#include "ui/tabs/port_item.h"
#include "ui/tabs/serial_params_editor.h"
#include "ui/tabs/serial_tab.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenu>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

namespace {

QList<SerialPortInfo> threePorts()
{
    return {portInfo(u"/dev/ttyUSB0"_qs, u"CP2102 USB to UART"_qs, PortSource::system, u"10C4:EA60"_qs, u"0001"_qs),
            portInfo(u"/dev/ttyS1"_qs, u"ttyS1"_qs),
            portInfo(u"usb:1a86:7523"_qs, u"CH340 Serial"_qs, PortSource::usb, u"1A86:7523"_qs)};
}

// A serial tab shown in its own window, on a session that found `ports`.
struct SerialTabFixture {
    UiSession session;
    SerialTab *tab;
    ThemedWindow window;

    explicit SerialTabFixture(const QList<SerialPortInfo> &ports = threePorts())
        : session(ports), tab(new SerialTab(session.state)), window(session.state, tab)
    {
        // The quiet scan at start lists the ports.
        QVERIFY(QTest::qWaitFor([this, ports] { return !state().scanningPorts && state().ports == ports; }, 5000));
    }
    AppState &state() { return session.state; }
    SerialParamsEditor *editor() const { return tab->paramsEditor(); }
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < tab->portBox()->count(); ++i)
            names << tab->portBox()->itemData(i).toString();
        return names;
    }
};

void typeInto(QLineEdit *editor, const QString &text)
{
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

} // namespace

class TestSerialTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { keepPublicIpOnLoopback(); }
    void init() { forgetSavedConfig(); }

    void noPortsFound()
    {
        SerialTabFixture fixture(QList<SerialPortInfo>{});
        settleRefreshes();
        QCOMPARE(fixture.tab->portBox()->count(), 0);
        QCOMPARE(fixture.tab->countText(), u"0 个"_qs);
        QVERIFY(fixture.tab->showsEmptyLine());
        QVERIFY(!fixture.tab->showsDetails());
        QCOMPARE(fixture.tab->portBox()->currentIndex(), -1);
        bool emptyLineShown = false;
        bool noPortShown = false;
        for (const ToneLabel *label : fixture.tab->findChildren<ToneLabel *>()) {
            emptyLineShown |= label->text() == u"没有发现串口，点右侧刷新按钮重新扫描。"_qs && label->isVisible();
            noPortShown |= label->text() == u"未选择端口"_qs && label->isVisible();
        }
        QVERIFY(emptyLineShown);
        QVERIFY(noPortShown);
    }

    void listsThePortsAndShowsTheSelectedOne()
    {
        SerialTabFixture fixture;
        QCOMPARE(fixture.listed(), (QStringList{u"/dev/ttyUSB0"_qs, u"/dev/ttyS1"_qs, u"usb:1a86:7523"_qs}));
        QCOMPARE(fixture.tab->countText(), u"3 个"_qs);
        QVERIFY(!fixture.tab->showsEmptyLine());
        // The scan chose the first port.
        QCOMPARE(fixture.state().settings.serialChoice.selectedPort, u"/dev/ttyUSB0"_qs);
        QCOMPARE(fixture.tab->portBox()->currentIndex(), 0);
        QCOMPARE(fixture.tab->portBox()->itemData(2, PortDropdown::displayNameRole).toString(), u"CH340 Serial"_qs);
        QCOMPARE(PortItem::text(u"/dev/ttyUSB0"_qs, u"CP2102 USB to UART"_qs), u"/dev/ttyUSB0 · CP2102 USB to UART"_qs);
        QVERIFY(!fixture.state().dirty);
    }

    void chipColourFollowsTheSource()
    {
        QCOMPARE(PortItem::chipTone(PortSource::system), &Pal::info);
        QCOMPARE(PortItem::chipTone(PortSource::usb), &Pal::tx);
        QCOMPARE(PortItem::chipTone(PortSource::root), &Pal::warn);
    }

    void choosingFromTheListSelectsThePort()
    {
        SerialTabFixture fixture;
        PortDropdown *box = fixture.tab->portBox();
        box->showPopup();
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        const QModelIndex second = list->model()->index(1, 0);
        QCOMPARE(list->visualRect(second).height(), PortDropdown::itemHeight);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
        QTRY_COMPARE(fixture.state().settings.serialChoice.selectedPort, u"/dev/ttyS1"_qs);
        QCOMPARE(fixture.state().settings.serial.port, u"/dev/ttyS1"_qs);
        QVERIFY(fixture.state().dirty);
        QTRY_COMPARE(fixture.tab->detail(u"系统路径"_qs), u"/dev/ttyS1"_qs);
        QCOMPARE(box->currentIndex(), 1);
    }

    void detailsShowThePortAsItIs()
    {
        SerialTabFixture fixture;
        QVERIFY(fixture.tab->showsDetails());
        QCOMPARE(fixture.tab->detail(u"来源"_qs), u"系统"_qs);
        QCOMPARE(fixture.tab->detail(u"描述"_qs), u"CP2102 USB to UART"_qs);
        QCOMPARE(fixture.tab->detail(u"制造商"_qs), u"Silicon Labs"_qs);
        QCOMPARE(fixture.tab->detail(u"序列号"_qs), u"0001"_qs);
        QCOMPARE(fixture.tab->detail(u"VID:PID"_qs), u"10C4:EA60"_qs);
        QCOMPARE(fixture.tab->detail(u"系统路径"_qs), u"/dev/ttyUSB0"_qs);
        QCOMPARE(fixture.tab->detail(u"状态"_qs), u"可用"_qs);

        // A port without a vendor and product id, or a serial number, shows dashes.
        fixture.state().selectPort(u"/dev/ttyS1"_qs);
        QTRY_COMPARE(fixture.tab->detail(u"VID:PID"_qs), u"—"_qs);
        QCOMPARE(fixture.tab->detail(u"序列号"_qs), u"—"_qs);

        // The source label is the port's own.
        fixture.state().selectPort(u"usb:1a86:7523"_qs);
        QTRY_COMPARE(fixture.tab->detail(u"来源"_qs), u"USB"_qs);
        QCOMPARE(fixture.tab->detail(u"VID:PID"_qs), u"1A86:7523"_qs);
    }

    void aTypedDevicePathIsSelected()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        SerialTabFixture fixture;
        QLineEdit *editor = fixture.tab->portBox()->lineEdit();
        editor->setFocus();
        QTRY_VERIFY(fixture.tab->portBox()->isEditing());
        typeInto(editor, pty.path());
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(fixture.state().settings.serialChoice.selectedPort, pty.path());
        QCOMPARE(fixture.state().settings.serial.port, pty.path());
        QVERIFY(fixture.state().selectedPortInfo().has_value());
        QVERIFY(fixture.state().dirty);
        QVERIFY(!fixture.tab->portBox()->isEditing());
        QTRY_COMPARE(fixture.listed().last(), pty.path());
        QCOMPARE(fixture.tab->portBox()->currentText(), pty.path());
        QCOMPARE(fixture.tab->portBox()->currentIndex(), 3);
        QCOMPARE(fixture.tab->detail(u"系统路径"_qs), pty.path());
        // Listed, but not found by the scan, and not known to work until opened.
        QCOMPARE(fixture.tab->countText(), u"3 个"_qs);
        QCOMPARE(fixture.tab->detail(u"来源"_qs), u"手动输入"_qs);
        QCOMPARE(fixture.tab->detail(u"状态"_qs), u"未检测"_qs);

        // A typed path that is no serial port fails to open and says so.
        fixture.state().selectPort(u"/dev/null"_qs);
        fixture.state().toggleConnection();
        QTRY_VERIFY(fixture.state().openFailed);
        QTRY_COMPARE(fixture.tab->detail(u"状态"_qs), u"打开失败"_qs);
        QCOMPARE(fixture.tab->countText(), u"3 个"_qs);
    }

    void typingAListedNameSelectsItOnce()
    {
        SerialTabFixture fixture;
        QLineEdit *editor = fixture.tab->portBox()->lineEdit();
        editor->setFocus();
        QTRY_VERIFY(fixture.tab->portBox()->isEditing());
        QSignalSpy typed(fixture.tab->portBox(), &PortDropdown::pathTyped);
        typeInto(editor, u"/dev/ttyS1"_qs);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(fixture.state().settings.serialChoice.selectedPort, u"/dev/ttyS1"_qs);
        QCOMPARE(typed.size(), 0);
    }

    void leavingTheBoxWithoutEnterKeepsTheSelection()
    {
        SerialTabFixture fixture;
        QLineEdit *editor = fixture.tab->portBox()->lineEdit();
        editor->setFocus();
        QTRY_VERIFY(fixture.tab->portBox()->isEditing());
        typeInto(editor, u"/dev/nothing"_qs);
        fixture.tab->rootCheck()->setFocus();
        QTRY_VERIFY(!fixture.tab->portBox()->isEditing());
        QCOMPARE(editor->text(), u"/dev/ttyUSB0"_qs);
        QCOMPARE(fixture.state().settings.serialChoice.selectedPort, u"/dev/ttyUSB0"_qs);
        QVERIFY(!fixture.state().dirty);
    }

    void aScanEndingWhileAPathIsTypedKeepsTheTyping()
    {
        SerialTabFixture fixture;
        QLineEdit *editor = fixture.tab->portBox()->lineEdit();
        editor->setFocus();
        QTRY_VERIFY(fixture.tab->portBox()->isEditing());
        typeInto(editor, u"/dev/ttyAC"_qs);
        const int cursor = editor->cursorPosition();
        scanFinds(fixture.state(), {portInfo(u"/dev/ttyACM0"_qs, u"Arduino"_qs)});
        fixture.state().refreshPorts();
        QTRY_COMPARE(fixture.listed(), QStringList{u"/dev/ttyACM0"_qs});
        settleRefreshes();
        QCOMPARE(editor->text().left(10), u"/dev/ttyAC"_qs);
        QCOMPARE(editor->cursorPosition(), cursor);
        QVERIFY(editor->hasFocus());
        QVERIFY(fixture.tab->portBox()->isEditing());
    }

    void refreshShowsTheRingWhileScanning()
    {
        SerialTabFixture fixture;
        auto promise = std::make_shared<QPromise<PortScanResult>>();
        fixture.state().portScan = [promise] {
            promise->start();
            return promise->future();
        };
        IconAction *refresh = fixture.tab->refreshButton();
        QCOMPARE(refresh->toolTip(), u"扫描全部串口（系统 / USB / root）"_qs);
        QCOMPARE(fixture.tab->hintText(), u"刷新会同时枚举系统串口、USB OTG 设备与 root 设备节点。"_qs);
        QVERIFY(refresh->isVisible());
        QVERIFY(!fixture.tab->scanRing()->isVisible());

        QTest::mouseClick(refresh, Qt::LeftButton);
        QVERIFY(fixture.state().scanningPorts);
        QTRY_VERIFY(fixture.tab->scanRing()->isVisible());
        QVERIFY(fixture.tab->scanRing()->isTurning());
        QVERIFY(!refresh->isEnabled());
        QCOMPARE(fixture.tab->hintText(), u"正在扫描系统串口 / USB 设备 / root 节点…"_qs);

        promise->addResult(PortScanResult{{portInfo(u"/dev/ttyS1"_qs, u"ttyS1"_qs)}, {}});
        promise->finish();
        QTRY_VERIFY(!fixture.state().scanningPorts);
        QTRY_VERIFY(refresh->isVisible());
        QVERIFY(refresh->isEnabled());
        QVERIFY(!fixture.tab->scanRing()->isVisible());
        // Not silent: the result is reported.
        QVERIFY(hasSysLine(fixture.state(), u"端口扫描：共 1 个（系统 1 / USB 0 / root 0）"_qs));
        QCOMPARE(fixture.tab->countText(), u"1 个"_qs);
        QCOMPARE(fixture.listed(), QStringList{u"/dev/ttyS1"_qs});
    }

    void rootCheckScansOnceAndGoes()
    {
        SerialTabFixture fixture;
        QVERIFY(fixture.tab->rootCheck()->isVisible());
        QCOMPARE(fixture.tab->rootCheck()->text(), u"检测 root"_qs);
        QTest::mouseClick(fixture.tab->rootCheck(), Qt::LeftButton);
        QVERIFY(fixture.state().settings.serialChoice.rootChecked);
        QVERIFY(!fixture.state().dirty); // stored with the next save, not marked
        QTRY_VERIFY(hasSysLineStartingWith(fixture.state(), u"端口扫描：共 3 个"_qs));
        QTRY_VERIFY(!fixture.tab->rootCheck()->isVisible());
    }

    void editorShowsTheSessionsParameters()
    {
        SerialTabFixture fixture;
        SerialParamsEditor *editor = fixture.editor();
        QCOMPARE(editor->baudBox()->editor()->text(), u"115200"_qs);
        QCOMPARE(editor->dataBitsBox()->currentText(), u"8"_qs);
        QCOMPARE(editor->stopBitsBox()->currentText(), u"1"_qs);
        QCOMPARE(editor->parityBox()->currentText(), u"无 None"_qs);
        QCOMPARE(editor->flowBox()->currentText(), u"无流控"_qs);
        QCOMPARE(editor->readTimeoutBox()->editor()->text(), u"50"_qs);
        QVERIFY(editor->dtrSwitch()->isChecked());
        QVERIFY(!editor->rtsSwitch()->isChecked());
        QCOMPARE(editor->baudMenuButton()->toolTip(), u"常用波特率"_qs);

        // A session change (a reset, a loaded file) shows at once.
        fixture.state().settings.serial.baud = 9600;
        fixture.state().settings.serial.parity = u"even"_qs;
        fixture.state().settings.serial.rts = true;
        fixture.state().notifyListeners();
        QTRY_COMPARE(editor->baudBox()->editor()->text(), u"9600"_qs);
        QCOMPARE(editor->parityBox()->currentText(), u"偶校验 Even"_qs);
        QVERIFY(editor->rtsSwitch()->isChecked());
    }

    void typedBaudIsStored()
    {
        SerialTabFixture fixture;
        QLineEdit *baud = fixture.editor()->baudBox()->editor();
        baud->setFocus();
        baud->selectAll();
        // Key by key: the leading 9 is below the minimum of 50, yet nothing is
        // raised or stored under the cursor while the number is being typed.
        for (const QChar digit : u"9600"_qs) {
            QTest::keyClicks(baud, digit);
            QCOMPARE(fixture.state().settings.serial.baud, 115200);
        }
        QCOMPARE(baud->text(), u"9600"_qs);
        QTest::keyClick(baud, Qt::Key_Return);
        QCOMPARE(fixture.state().settings.serial.baud, 9600);
        QCOMPARE(baud->text(), u"9600"_qs);
        QVERIFY(fixture.state().dirty);
        QVERIFY(fixture.state().autoSaveTimer().isActive());
        // The other fields stay as they were.
        QCOMPARE(fixture.state().settings.serial.port, u"/dev/ttyUSB0"_qs);
        QCOMPARE(fixture.state().settings.serial.dataBits, 8);
    }

    void commonBaudMenuSetsTheRate()
    {
        SerialTabFixture fixture;
        QMenu *menu = fixture.editor()->baudMenu();
        QStringList rates;
        for (const QAction *action : menu->actions())
            rates << action->text();
        QCOMPARE(rates.size(), 18);
        QCOMPARE(rates.first(), u"1200"_qs);
        QCOMPARE(rates.last(), u"2000000"_qs);
        QTest::mouseClick(fixture.editor()->baudMenuButton(), Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        menu->actions().at(14)->trigger(); // 921600
        QCOMPARE(fixture.state().settings.serial.baud, 921600);
        QVERIFY(fixture.state().dirty);
        QTRY_COMPARE(fixture.editor()->baudBox()->editor()->text(), u"921600"_qs);
        menu->close();
    }

    void baudIsKeptWithinItsRange()
    {
        SerialTabFixture fixture;
        enterNumber(fixture.editor()->baudBox(), u"99999999"_qs);
        QCOMPARE(fixture.state().settings.serial.baud, SerialParamsEditor::maxBaud);
        QTRY_COMPARE(fixture.editor()->baudBox()->editor()->text(), u"20000000"_qs);
    }

    void dropdownsStoreTheirChoice_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("summary");
        QTest::newRow("7 data bits") << u"dataBits"_qs << u"7"_qs << u"115200 7N1"_qs;
        QTest::newRow("2 stop bits") << u"stopBits"_qs << u"2"_qs << u"115200 8N2"_qs;
        QTest::newRow("1.5 stop bits") << u"stopBits"_qs << u"1.5"_qs << u"115200 8N1.5"_qs;
        QTest::newRow("odd parity") << u"parity"_qs << u"奇校验 Odd"_qs << u"115200 8O1"_qs;
        QTest::newRow("mark parity") << u"parity"_qs << u"标记 Mark"_qs << u"115200 8M1"_qs;
        QTest::newRow("space parity") << u"parity"_qs << u"空格 Space"_qs << u"115200 8S1"_qs;
        QTest::newRow("hardware flow") << u"flow"_qs << u"RTS/CTS 硬件流控"_qs << u"115200 8N1"_qs;
    }

    void dropdownsStoreTheirChoice()
    {
        QFETCH(QString, box);
        QFETCH(QString, label);
        QFETCH(QString, summary);
        SerialTabFixture fixture;
        SerialParamsEditor *editor = fixture.editor();
        const QHash<QString, MiniDropdown *> boxes{{u"dataBits"_qs, editor->dataBitsBox()},
                                                   {u"stopBits"_qs, editor->stopBitsBox()},
                                                   {u"parity"_qs, editor->parityBox()},
                                                   {u"flow"_qs, editor->flowBox()}};
        MiniDropdown *dropdown = boxes.value(box);
        const int index = dropdown->findText(label);
        QVERIFY(index >= 0);
        Q_EMIT dropdown->activated(index);
        QVERIFY(fixture.state().dirty);
        QCOMPARE(fixture.state().settings.serial.summary(), summary);
        QCOMPARE(fixture.state().channelSummary(), u"/dev/ttyUSB0 · "_qs + summary);
        QTRY_COMPARE(dropdown->currentText(), label);
    }

    void stopBitsOneAndAHalfIsCodeThree()
    {
        SerialTabFixture fixture;
        MiniDropdown *stopBits = fixture.editor()->stopBitsBox();
        QCOMPARE(stopBits->count(), 3);
        Q_EMIT stopBits->activated(stopBits->findText(u"1.5"_qs));
        QCOMPARE(fixture.state().settings.serial.stopBits, 3);
        QVERIFY(fixture.state().settings.serial.summary().endsWith(u"1.5"_qs));
        QCOMPARE(fixture.editor()->flowBox()->itemData(2).toString(), u"xonxoff"_qs);
    }

    void readTimeoutIsKeptWithinItsRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0 commits 1") << u"0"_qs << 1 << u"1"_qs;
        QTest::newRow("250") << u"250"_qs << 250 << u"250"_qs;
        QTest::newRow("above the top") << u"70000"_qs << 60000 << u"60000"_qs;
    }

    void readTimeoutIsKeptWithinItsRange()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        SerialTabFixture fixture;
        enterNumber(fixture.editor()->readTimeoutBox(), typed);
        QCOMPARE(fixture.state().settings.serial.readTimeoutMs, stored);
        QVERIFY(fixture.state().dirty);
        QTRY_COMPARE(fixture.editor()->readTimeoutBox()->editor()->text(), shown);
    }

    void controlLineSwitchesInvertTheirLine()
    {
        SerialTabFixture fixture;
        QTest::mouseClick(fixture.editor()->dtrSwitch(), Qt::LeftButton);
        QCOMPARE(fixture.state().settings.serial.dtr, false);
        QVERIFY(fixture.state().dirty);
        QTest::mouseClick(fixture.editor()->rtsSwitch(), Qt::LeftButton);
        QCOMPARE(fixture.state().settings.serial.rts, true);
        QTRY_VERIFY(fixture.editor()->rtsSwitch()->isChecked());
        QVERIFY(!fixture.editor()->dtrSwitch()->isChecked());
    }

    void typingInABoxSurvivesChangeAnnouncements()
    {
        SerialTabFixture fixture;
        QLineEdit *baud = fixture.editor()->baudBox()->editor();
        baud->setFocus();
        typeInto(baud, u"2304"_qs);
        // Announcements of other changes (statistics, log lines) keep coming
        // while the number is still being typed.
        for (int i = 0; i < 5; ++i) {
            fixture.state().notifyListeners();
            QTest::qWait(20);
        }
        QCOMPARE(baud->text(), u"2304"_qs);
        QCOMPARE(baud->cursorPosition(), 4);
        QVERIFY(baud->hasFocus());
        QTest::keyClicks(baud, u"00"_qs);
        QTest::keyClick(baud, Qt::Key_Return);
        QCOMPARE(fixture.state().settings.serial.baud, 230400);
    }
};

QTEST_MAIN(TestSerialTab)
#include "test_serial_tab.moc"
