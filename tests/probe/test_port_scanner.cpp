/*
 * Checks PortScanner with recorded text and a pseudo-terminal, so no serial hardware is needed.
 * The recorded Windows query is parsed into details by port name, and portWithWinDetail() then
 * joins a name with its row, or with none, into a SerialPortInfo. Two more tests cover a path
 * described directly and the removal of ports that serve as system consoles.
 */
#include "probe/port_scanner.h"
#include "support/pty_pair.h"

#include <QTest>

namespace {

// Lines as the Plug and Play query prints them on Windows.
const QString recordedQuery = QStringLiteral(
    "Serial Adapter (COM5)|wch.cn|USB\\VID_1A86&PID_7523\\5&2F7A1B3C&0&2\r\n"
    "Communications Port (COM1)|(Standard port types)|ACPI\\PNP0501\\0\r\n"
    "Two Fields Only (COM7)|wch.cn\r\n"
    "USB-SERIAL CH340 (COM9)|  wch.cn  |usb\\vid_1a86&pid_7523\\6&ABC|extra\n"
    "(COM3)|Vendor|FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000\n"
    "Bluetooth Link|Microsoft|BTHENUM\\{00001101}\n");

} // namespace

class TestPortScanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A usable line has at least three fields, split by |, and a port name in brackets at the end
    // of the first. The recorded lines also mix both kinds of line end, padded fields and a
    // surplus fourth field.
    void parsesTheWindowsQuery()
    {
        const auto details = PortScanner::parseWinPortDetails(recordedQuery);
        QCOMPARE(details.keys().size(), 4); // COM7 has two fields, the Bluetooth line no port
        QCOMPARE(details.value(QStringLiteral("COM5")),
                 (WinPortDetail{QStringLiteral("Serial Adapter"), QStringLiteral("Serial Adapter"),
                                QStringLiteral("wch.cn"), QStringLiteral("USB\\VID_1A86&PID_7523\\5&2F7A1B3C&0&2")}));
        QCOMPARE(details.value(QStringLiteral("COM9")).manufacturer, QStringLiteral("wch.cn"));
        // Nothing stands before "(COM3)" in its line, so the description stays empty while the
        // display name falls back to the port name.
        QCOMPARE(details.value(QStringLiteral("COM3")).description, QString());
        QCOMPARE(details.value(QStringLiteral("COM3")).displayName, QStringLiteral("COM3"));
    }

    void portsTakeTheirRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("vidPid");
        QTest::addColumn<int>("vid");
        QTest::addColumn<int>("pid");
        QTest::newRow("usb adapter") << QStringLiteral("COM5") << QStringLiteral("Serial Adapter")
                                     << QStringLiteral("Serial Adapter") << QStringLiteral("1A86:7523") << 0x1A86
                                     << 0x7523;
        QTest::newRow("built-in port") << QStringLiteral("COM1") << QStringLiteral("Communications Port")
                                       << QStringLiteral("Communications Port") << QString() << 0 << 0;
        // The port keeps the spelling it was asked for, com9, though its row is found as COM9; the
        // identifiers, lower-case in the query, come out in upper case.
        QTest::newRow("lower-case ids") << QStringLiteral("com9") << QStringLiteral("USB-SERIAL CH340")
                                        << QStringLiteral("USB-SERIAL CH340") << QStringLiteral("1A86:7523")
                                        << 0x1A86 << 0x7523;
        // This device path joins the two identifiers with + where the USB ones use &; both forms
        // must yield them.
        QTest::newRow("empty device name") << QStringLiteral("COM3") << QStringLiteral("COM3") << QString()
                                           << QStringLiteral("0403:6001") << 0x0403 << 0x6001;
        // Without a row the description is the port name too, unlike the row above, where a detail
        // exists and its empty description is kept.
        QTest::newRow("virtual port without row") << QStringLiteral("COM20") << QStringLiteral("COM20")
                                                  << QStringLiteral("COM20") << QString() << 0 << 0;
    }
    void portsTakeTheirRow()
    {
        QFETCH(QString, name);
        QFETCH(QString, displayName);
        QFETCH(QString, description);
        QFETCH(QString, vidPid);
        QFETCH(int, vid);
        QFETCH(int, pid);
        const auto details = PortScanner::parseWinPortDetails(recordedQuery);
        // The details are keyed by upper-case names, so the name is raised before the lookup. A
        // port that has no row is passed on as a null pointer.
        const auto row = details.constFind(name.toUpper());
        const SerialPortInfo port = PortScanner::portWithWinDetail(name, row == details.cend() ? nullptr : &*row);
        QCOMPARE(port.name, name);
        QCOMPARE(port.path, name);
        QCOMPARE(port.displayName, displayName);
        QCOMPARE(port.description, description);
        QCOMPARE(port.vidPid, vidPid);
        QCOMPARE(port.vid, vid);
        QCOMPARE(port.pid, pid);
        QCOMPARE(port.source, PortSource::system);
        QVERIFY(port.available);
        // The serial number stays empty even for COM3, whose device path goes on after the product
        // identifier.
        QVERIFY(port.serialNumber.isEmpty());
    }

    // A pseudo-terminal is no port the library lists; it is described by its path.
    void describesAPathTheScanMisses()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        const SerialPortInfo port = PortScanner::describePort(pty.path());
        QCOMPARE(port.name, pty.path());
        QCOMPARE(port.path, pty.path());
        QCOMPARE(port.displayName, pty.path());
        QCOMPARE(port.source, PortSource::system);
        QVERIFY(port.vidPid.isEmpty());
    }

    void leavesOutTheActiveConsoles()
    {
        // Sets the first member, the name, and leaves the others at their defaults, which is
        // enough to compare lists.
        auto named = [](std::initializer_list<const char *> names) {
            QList<SerialPortInfo> ports;
            for (const char *name : names)
                ports.append(SerialPortInfo{QString::fromLatin1(name)});
            return ports;
        };
        const auto scanned = named({"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"});
        // The console text gives names without /dev/, separated by blanks; tty0 matches no scanned
        // port and has no effect.
        QCOMPARE(PortScanner::withoutConsoles(scanned, QStringLiteral("ttyS0 tty0\n")),
                 named({"/dev/ttyS1", "/dev/ttyUSB0"}));
        QCOMPARE(PortScanner::withoutConsoles(scanned, QString()), scanned);
        // Names must match as a whole: taken as a prefix, "ttyS" would remove both ttyS0 and
        // ttyS1.
        QCOMPARE(PortScanner::withoutConsoles(scanned, QStringLiteral("ttyS")), scanned);
    }
};

QTEST_GUILESS_MAIN(TestPortScanner)
#include "test_port_scanner.moc"
