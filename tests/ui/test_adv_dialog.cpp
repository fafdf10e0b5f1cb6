// The advertising data dialog: what it shows of a device's payloads, the table
// it rebuilds from parsed fields, and the text it copies.
#include "support/widget_lookup.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/ad_table.h"
#include "ui/dialogs/adv_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

using Tables = QList<QList<QStringList>>;
// Lets a BleDevice travel in a QVariant, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(BleDevice)

namespace {

// fromHex skips characters that are not hex digits, so a row may put spaces between its bytes.
QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Sets neither payload nor PDU type. Rows that use it directly therefore exercise the fallback
// tables and expect "—" as the type.
BleDevice sensor()
{
    BleDevice device;
    device.id = QStringLiteral("C4:7C:8D:6A:12:34");
    device.name = QStringLiteral("Z-Sensor");
    device.rssi = -58;
    device.connectable = true;
    return device;
}

// Puts raw payloads on the sensor. Leaving out advType means 0, shown as ConnectableUndirected;
// pass std::nullopt for a device that reported no type.
BleDevice advertising(const QByteArray &adv, std::optional<int> advType = 0, const QByteArray &rsp = {})
{
    BleDevice device = sensor();
    device.advData = adv;
    device.scanRspData = rsp;
    device.advType = advType;
    return device;
}

// The first lines of every dump: the device and its PDU type.
QString dumpHead(const QString &advType, const BleDevice &device = sensor())
{
    // Each arg() call fills the lowest-numbered markers left, so the calls must stay in the order
    // %1 and %2, %3, then %4 and %5.
    return QStringLiteral("广播数据 · %1\n地址: %2\nRSSI: %3 dBm\n可连接: %4\nAdvertisement Type: %5\n")
        .arg(device.name, device.id)
        .arg(device.rssi)
        .arg(device.connectable ? QStringLiteral("是") : QStringLiteral("否"), advType);
}

// The dump of 02 01 06 03 03 0F 18. The first byte of a structure is its length, counting the type
// byte, and the UUID bytes 0F 18 are little-endian, hence 0x180F. Tabs part the columns, two
// spaces part raw bytes from their meaning, and the type has two hex digits where the tables show
// three.
const QString flagsAndBattery = QStringLiteral("--- 广播包 ---\n"
                                               "2\tFlags(0x01)\t0x06  LE General Discoverable Mode, BR/EDR Not Supported\n"
                                               "3\tComplete List of 16-bit Service Class UUIDs(0x03)\t0x0F18  0x180F\n");

// A dialog opened over a window of its own, as a device tile opens it.
struct Opened {
    // Declared before dialog, because members are initialised in this order and the AdvDialog
    // constructor is given this window's address.
    QWidget window;
    AdvDialog *dialog;

    explicit Opened(const BleDevice &device) : dialog(new AdvDialog(device, &window))
    {
        window.resize(1000, 800);
        window.show();
        dialog->present();
    }
    // Gives one entry per AdTable, each a list of rows of cell texts. Rows with both payloads
    // expect the advertising table first.
    Tables tables() const
    {
        Tables all;
        for (const AdTable *table : dialog->findChildren<AdTable *>())
            all << table->cells();
        return all;
    }
    // Every text the dialog shows outside its tables, top to bottom.
    QStringList texts() const
    {
        QStringList shown;
        for (const ToneLabel *label : dialog->findChildren<ToneLabel *>()) {
            // A label in a table sits two levels below it, so the grandparent tells table text
            // from the rest. The cast gives null for any other widget, and the label is kept.
            if (!qobject_cast<AdTable *>(label->parentWidget()->parentWidget()))
                shown << label->text();
        }
        return shown;
    }
    QPushButton *button(const QString &text) const { return buttonWithText(dialog, text); }
};

} // namespace

// One data table drives the labels, the tables and the copied dump for each device; the second
// test covers size and closing.
class TestAdvDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheDeviceAndItsStructures_data()
    {
        QTest::addColumn<BleDevice>("device");
        QTest::addColumn<QStringList>("texts"); // in this order, among others
        // An empty list here means the tables are not compared, for rows that are only about the
        // PDU type.
        QTest::addColumn<Tables>("tables");
        QTest::addColumn<QString>("dump");

        const QString generalNoBrEdr = QStringLiteral("LE General Discoverable Mode, BR/EDR Not Supported");
        QTest::newRow("flags and 16-bit list")
            << advertising(bytes("02010603030F18"))
            << QStringList{u"地址"_qs, u"C4:7C:8D:6A:12:34"_qs, u"广播名称"_qs, u"Z-Sensor"_qs, u"RSSI"_qs,
                           u"-58 dBm"_qs, u"可连接"_qs, u"是"_qs, u"广播包"_qs, u"Advertisement Type"_qs,
                           u"ConnectableUndirected"_qs, u"Flags"_qs, generalNoBrEdr}
            << Tables{{{u"2"_qs, u"Flags(0x001)"_qs, u"0x06\n"_qs + generalNoBrEdr},
                       {u"3"_qs, u"Complete List of 16-bit Service Class UUIDs(0x003)"_qs, u"0x0F18\n0x180F"_qs}}}
            << dumpHead(u"ConnectableUndirected"_qs) + flagsAndBattery;

        // 0xF4 is read as a signed byte, giving -12 dBm. The interval bytes 06 00 and 0C 00 are
        // little-endian 6 and 12 in units of 1.25 ms, so 7.50 and 15.00 ms. A flags byte of 0
        // still counts as present and has its own text.
        QTest::newRow("tx power, interval range, no flag bits")
            << advertising(bytes("020100020AF4051206000C00"), 3)
            << QStringList{u"Advertisement Type"_qs, u"NonConnectableUndirected"_qs, u"Flags"_qs, u"无标志位"_qs}
            << Tables{{{u"2"_qs, u"Flags(0x001)"_qs, u"0x00\n无标志位"_qs},
                       {u"2"_qs, u"Tx Power Level(0x00A)"_qs, u"0xF4\n-12 dBm"_qs},
                       {u"5"_qs, u"Peripheral Connection Interval Range(0x012)"_qs,
                        u"0x06000C00\n7.50 ms - 15.00 ms"_qs}}}
            << dumpHead(u"NonConnectableUndirected"_qs)
                   + u"--- 广播包 ---\n2\tFlags(0x01)\t0x00  无标志位\n2\tTx Power Level(0x0A)\t0xF4  -12 dBm\n"
                     "5\tPeripheral Connection Interval Range(0x12)\t0x06000C00  7.50 ms - 15.00 ms\n"_qs;

        // The service data holds only its UUID, so the payload part is a bare "0x". The interval
        // range has two bytes instead of four and gets no decoded line. The last structure, 06 09
        // 1A, claims six bytes where two follow, so it is left out of both table and dump.
        QTest::newRow("data structures, unknown type, short range")
            << advertising(bytes("05FF4C0002150316 0F18 032A0102 0312 0600 06091A"), 2)
            << QStringList{u"ScannableUndirected"_qs, u"Flags"_qs, u"N/A"_qs}
            << Tables{{{u"5"_qs, u"Manufacturer Specific Data(0x0FF)"_qs, u"0x4C000215\ncompany 0x004C  0x0215"_qs},
                       {u"3"_qs, u"Service Data - 16-bit UUID(0x016)"_qs, u"0x0F18\n0x180F  0x"_qs},
                       {u"3"_qs, u"Unknown(0x02A)"_qs, u"0x0102"_qs},
                       {u"3"_qs, u"Peripheral Connection Interval Range(0x012)"_qs, u"0x0600"_qs}}}
            << dumpHead(u"ScannableUndirected"_qs)
                   + u"--- 广播包 ---\n5\tManufacturer Specific Data(0xFF)\t0x4C000215  company 0x004C  0x0215\n"
                     "3\tService Data - 16-bit UUID(0x16)\t0x0F18  0x180F  0x\n3\tUnknown(0x2A)\t0x0102\n"
                     "3\tPeripheral Connection Interval Range(0x12)\t0x0600\n"_qs;

        // The dialog wraps an unknown type as Unknown(7), while the dump carries the bare number.
        QTest::newRow("unknown PDU type") << advertising(bytes("02010603030F18"), 7)
                                          << QStringList{u"Advertisement Type"_qs, u"Unknown(7)"_qs} << Tables{}
                                          << dumpHead(u"7"_qs) + flagsAndBattery;

        QTest::newRow("PDU type absent") << advertising(bytes("02010603030F18"), std::nullopt)
                                         << QStringList{u"Advertisement Type"_qs, u"—"_qs} << Tables{}
                                         << dumpHead(u"—"_qs) + flagsAndBattery;

        // The empty advertising section still appears in the dialog, with N/A flags and a
        // placeholder row, but the dump leaves it out.
        QTest::newRow("scan response only")
            << advertising({}, 0, bytes("0409414243"))
            << QStringList{u"广播包"_qs, u"Advertisement Type"_qs, u"ConnectableUndirected"_qs, u"Flags"_qs, u"N/A"_qs,
                           u"扫描响应"_qs, u"Advertisement Type"_qs, u"ScanResponse"_qs, u"Flags"_qs, u"N/A"_qs}
            << Tables{{{u"这一段没有 AD 数据"_qs}}, {{u"4"_qs, u"Complete Local Name(0x009)"_qs, u"0x414243\nABC"_qs}}}
            << dumpHead(u"ConnectableUndirected"_qs) + u"--- 扫描响应 ---\n4\tComplete Local Name(0x09)\t0x414243  ABC\n"_qs;

        // With no raw bytes the table is rebuilt from parsed fields. The service UUID shortens to
        // 180F, written as 0F 18 with length 3 (type plus two bytes), and ABC has length 4. The
        // dump stays at its head: rebuilt structures are not copied.
        BleDevice parsedOnly = sensor();
        parsedOnly.name = QStringLiteral("ABC");
        parsedOnly.services = {u"0000180F-0000-1000-8000-00805F9B34FB"_qs};
        QTest::newRow("fallback from services and name")
            << parsedOnly << QStringList{u"可连接"_qs, u"是"_qs, u"当前平台没有返回原始广播字节，只有解析后的字段："_qs}
            << Tables{{{u"3"_qs, u"Complete List of 16-bit Service Class UUIDs(0x003)"_qs, u"0x0F18\n0x180F"_qs},
                       {u"4"_qs, u"Complete Local Name(0x009)"_qs, u"0x414243\nABC"_qs}}}
            << dumpHead(u"—"_qs, parsedOnly);

        // The 128-bit UUIDs yield no structure, neither as service nor as service data. The raw
        // name wins in the name field and the table, while the title and dump use name. Its length
        // is 3: the type plus two UTF-16 units.
        BleDevice fields = sensor();
        fields.name = QStringLiteral("Sensor");
        fields.rawName = QStringLiteral("温度");
        fields.connectable = false;
        fields.services = {u"6E400001-B5A3-F393-E0A9-E50E24DCCA9E"_qs, u"0000fff0-0000-1000-8000-00805f9b34fb"_qs};
        fields.serviceData = {{u"0000180f-0000-1000-8000-00805f9b34fb"_qs, bytes("64")},
                              {u"6E400001-B5A3-F393-E0A9-E50E24DCCA9E"_qs, bytes("01")}};
        fields.manufacturerData = {{0x004C, bytes("0215")}};
        QTest::newRow("fallback from service and manufacturer data, raw name")
            << fields << QStringList{u"广播名称"_qs, u"温度"_qs, u"可连接"_qs, u"否"_qs}
            << Tables{{{u"3"_qs, u"Complete List of 16-bit Service Class UUIDs(0x003)"_qs, u"0xF0FF\n0xFFF0"_qs},
                       {u"4"_qs, u"Service Data - 16-bit UUID(0x016)"_qs, u"0x0F1864\n0x180F  0x64"_qs},
                       {u"5"_qs, u"Manufacturer Specific Data(0x0FF)"_qs, u"0x4C000215\ncompany 0x004C  0x0215"_qs},
                       // UTF-16 code units, wider than a byte; none is printable ASCII.
                       {u"3"_qs, u"Complete Local Name(0x009)"_qs, u"0x6E295EA6\n"_qs}}}
            << dumpHead(u"—"_qs, fields);

        // The placeholder name must not be turned into a Complete Local Name structure, so nothing
        // is left to list.
        BleDevice unnamed = sensor();
        unnamed.name = QStringLiteral("（未命名）");
        QTest::newRow("fallback without anything") << unnamed << QStringList{u"（未命名）"_qs}
                                                    << Tables{{{u"这一段没有 AD 数据"_qs}}}
                                                    << dumpHead(u"—"_qs, unnamed);
    }

    void showsTheDeviceAndItsStructures()
    {
        QFETCH(BleDevice, device);
        QFETCH(QStringList, texts);
        QFETCH(Tables, tables);
        QFETCH(QString, dump);
        Opened opened(device);

        const QStringList shown = opened.texts();
        QCOMPARE(shown.first(), QStringLiteral("广播数据 · ") + device.name);
        // The search resumes after the last match, so a label listed twice, such as Flags in the
        // scan response row, needs two separate labels.
        qsizetype from = 0;
        for (const QString &text : texts) {
            const qsizetype at = shown.indexOf(text, from);
            QVERIFY2(at >= 0, qPrintable(text + u" not shown in order among: "_qs + shown.join(u" | ")));
            from = at + 1;
        }
        // Either payload alone is enough to suppress the notice, as in the scan response row.
        const bool fallback = device.advData.isEmpty() && device.scanRspData.isEmpty();
        QCOMPARE(shown.contains(u"当前平台没有返回原始广播字节，只有解析后的字段："_qs), fallback);
        if (!tables.isEmpty())
            QCOMPARE(opened.tables(), tables);

        QTest::mouseClick(opened.button(u"复制"_qs), Qt::LeftButton);
        // Read straight after the click, so the copy has to happen within the click handler.
        QCOMPARE(QApplication::clipboard()->text(), dump);
        // The notice is looked for under the window, not only inside the dialog.
        const auto *notice = opened.window.findChild<SnackBar *>();
        QVERIFY(notice);
        QCOMPARE(notice->text(), u"广播数据已复制"_qs);
    }

    void staysWithinItsLimitsAndCloses()
    {
        Opened opened(advertising(bytes("02010603030F18")));
        QVERIFY(opened.dialog->isVisible());
        // The width must equal its limit, while the height only has to stay under its own.
        QCOMPARE(opened.dialog->width(), AdvDialog::maxWidth);
        QVERIFY(opened.dialog->height() <= AdvDialog::maxHeight);
        QPointer<AdvDialog> dialog = opened.dialog;
        QTest::mouseClick(opened.button(u"关闭"_qs), Qt::LeftButton);
        // QPointer turns null once the dialog is deleted, which may come after the click returns.
        QTRY_VERIFY(!dialog);
    }
};

QTEST_MAIN(TestAdvDialog)
#include "test_adv_dialog.moc"
