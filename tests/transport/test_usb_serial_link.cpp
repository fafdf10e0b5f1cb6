/*
 * Checks the USB and root serial links without hardware. A FakeUsbFacility holds a list of
 * attached adapters and records each call as text, so the tests can compare both the calls and
 * their order, and its last port can hand chunks to the link as if the adapter had sent them. The
 * remaining cases cover the desktop, where opening either link is refused with an error.
 */
#include "support/fake_usb_serial.h"
#include "support/future_wait.h"
#include "support/link_states.h"
#include "transport/root_serial_link.h"
#include "transport/usb_serial_link.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Labels and errors show the ids as four upper-case hexadecimal digits each: 1A86:7523.
constexpr int ch340Vid = 0x1A86;
constexpr int ch340Pid = 0x7523;

// Settings that differ from the default 115200 8N1, so a link that ignored them would be noticed.
// DTR and RTS are opposite, so swapping them would show too.
SerialParams params()
{
    SerialParams p;
    p.baud = 9600;
    p.dataBits = 7;
    p.parity = QStringLiteral("mark");
    p.stopBits = 3;
    p.dtr = false;
    p.rts = true;
    return p;
}

} // namespace

class TestUsbSerialLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labels()
    {
        UsbSerialLink unnamed(ch340Vid, ch340Pid, SerialParams{}, QString(), nullptr);
        // Without a name the ids stand in for it, as the next label shows by contrast. No facility
        // is needed, since nothing is opened.
        QCOMPARE(unnamed.label(), QStringLiteral("USB 1A86:7523 · 115200 8N1"));
        UsbSerialLink named(0x0403, 0x6001, SerialParams{}, QStringLiteral("FT232R"), nullptr);
        QCOMPARE(named.label(), QStringLiteral("FT232R · 115200 8N1"));
        RootSerialLink root(QStringLiteral("/dev/ttyS1"), SerialParams{});
        QCOMPARE(root.label(), QStringLiteral("/dev/ttyS1 · 115200 8N1 (root)"));
    }

    // The first attached adapter with the ids is opened and set up with the
    // stored codes; its chunks become data events.
    void opensTheFirstMatchingAdapter()
    {
        FakeUsbFacility usb;
        // One adapter with other ids comes first and two matching ones follow, so the link has to
        // skip the first entry and stop at the second.
        usb.devices = {{0x0403, 0x6001, QStringLiteral("ftdi")},
                       {ch340Vid, ch340Pid, QStringLiteral("first")},
                       {ch340Vid, ch340Pid, QStringLiteral("second")}};
        UsbSerialLink link(ch340Vid, ch340Pid, params(), QString(), &usb);
        QSignalSpy stateSpy(&link, &BaseLink::stateChanged);
        QSignalSpy dataSpy(&link, &BaseLink::dataReceived);
        QCOMPARE(waitForError(link.open()), std::nullopt);
        // The whole list is compared, so an attempt on "second" or a change of order would fail.
        // The port is opened before it is configured. In the parameters entry, 9600 and 7 are the
        // speed and data bits, and both the parity "mark" and the stop bits setting appear as 3.
        QCOMPARE(usb.calls, (QStringList{QStringLiteral("create first"), QStringLiteral("open first"),
                                         QStringLiteral("parameters 9600 7 3 3"), QStringLiteral("dtr 0"),
                                         QStringLiteral("rts 1")}));
        QTRY_COMPARE(statesOf(stateSpy), (QList<LinkState>{LinkState::opening, LinkState::open}));

        usb.lastPort->deliver("OK\r\n"_qba);
        QTRY_COMPARE(dataSpy.size(), 1);
        QCOMPARE(dataSpy.at(0).at(0).toByteArray(), "OK\r\n"_qba);
        QCOMPARE(waitForError(link.write("AT"_qba)), std::nullopt);
        QCOMPARE(usb.calls.last(), QStringLiteral("write AT"));

        link.close();
        // The fake records the close by the time close() returns, while the state signal is waited
        // for.
        QCOMPARE(usb.calls.last(), QStringLiteral("close first"));
        QTRY_COMPARE(statesOf(stateSpy).last(), LinkState::closed);
        QCOMPARE(waitForError(link.write("AT"_qba)), QStringLiteral("Bad state: USB 串口未打开"));
    }

    void openFailures_data()
    {
        QTest::addColumn<QStringList>("withoutSerialPort");
        QTest::addColumn<QStringList>("refusingToOpen");
        QTest::addColumn<QString>("error");
        // Here "unused" is not an adapter name but a mark telling the test to leave the device
        // list empty. The other rows attach one adapter and make either creating its port or
        // opening it fail.
        QTest::newRow("no adapter") << QStringList{QStringLiteral("unused")} << QStringList{}
                                    << QStringLiteral("Bad state: 未找到 USB 设备 1A86:7523");
        QTest::newRow("no serial interface") << QStringList{QStringLiteral("ch340")} << QStringList{}
                                             << QStringLiteral("Bad state: 无法创建 USB 串口句柄");
        QTest::newRow("does not open") << QStringList{} << QStringList{QStringLiteral("ch340")}
                                       << QStringLiteral("Bad state: USB 串口打开失败");
    }
    void openFailures()
    {
        QFETCH(QStringList, withoutSerialPort);
        QFETCH(QStringList, refusingToOpen);
        QFETCH(QString, error);
        FakeUsbFacility usb;
        if (!withoutSerialPort.contains(QStringLiteral("unused")))
            usb.devices = {{ch340Vid, ch340Pid, QStringLiteral("ch340")}};
        usb.withoutSerialPort = withoutSerialPort;
        usb.refusingToOpen = refusingToOpen;
        UsbSerialLink link(ch340Vid, ch340Pid, params(), QString(), &usb);
        QSignalSpy stateSpy(&link, &BaseLink::stateChanged);
        QCOMPARE(waitForError(link.open()), error);
        QTRY_COMPARE(statesOf(stateSpy), (QList<LinkState>{LinkState::opening, LinkState::failed}));
        // An adapter that did not open must not be configured.
        QVERIFY(usb.calls.filter(QStringLiteral("parameters")).isEmpty());
    }

    void desktopHasNoUsbFacility()
    {
        // A null facility stands for a platform without USB access. The open reports this through
        // its future and still passes through the opening and failed states.
        UsbSerialLink link(ch340Vid, ch340Pid, params(), QString(), nullptr);
        QSignalSpy stateSpy(&link, &BaseLink::stateChanged);
        QCOMPARE(waitForError(link.open()), QStringLiteral("Unsupported operation: USB 串口仅在 Android 上可用"));
        QTRY_COMPARE(statesOf(stateSpy), (QList<LinkState>{LinkState::opening, LinkState::failed}));
    }

    void rootLinkRefusesOnTheDesktop()
    {
        RootSerialLink link(QStringLiteral("/dev/ttyS1"), params());
        QSignalSpy stateSpy(&link, &BaseLink::stateChanged);
        QCOMPARE(waitForError(link.open()), QStringLiteral("Unsupported operation: root 串口仅在 Android 上可用"));
        // The refused open leaves the link closed for writing, with a different error from the one
        // the open gave.
        QCOMPARE(waitForError(link.write("x"_qba)), QStringLiteral("Bad state: root 串口未打开"));
        link.close();
        // Only the explicit close is reported: unlike the USB link, a refused root link announces
        // neither opening nor failed.
        QTRY_COMPARE(statesOf(stateSpy), QList<LinkState>{LinkState::closed});
    }
};

// Runs the tests with an event loop but no display, which the polling of the spies requires.
QTEST_GUILESS_MAIN(TestUsbSerialLink)
#include "test_usb_serial_link.moc"
