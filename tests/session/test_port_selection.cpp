#include "session/app_state.h"
#include "support/future_wait.h"
#include "support/pty_pair.h"
#include "support/session_fixture.h"

#include <QTest>

namespace {

SerialPortInfo port(const QString &name, PortSource source = PortSource::system)
{
    SerialPortInfo info;
    info.name = name;
    info.displayName = name;
    info.description = name;
    info.path = name;
    info.source = source;
    return info;
}

QStringList names(const QList<SerialPortInfo> &ports)
{
    QStringList found;
    for (const SerialPortInfo &info : ports)
        found << info.name;
    return found;
}

// Scans that stay open until the test answers them.
struct HeldScans {
    int calls = 0;
    QList<std::shared_ptr<QPromise<PortScanResult>>> pending;

    void attach(AppState &state)
    {
        state.portScan = [this] {
            ++calls;
            auto promise = std::make_shared<QPromise<PortScanResult>>();
            promise->start();
            pending << promise;
            return promise->future();
        };
    }
};

// The serial channel with default parameters, whatever a stored
// configuration said, and a scan that finds `ports`.
void useSerial(AppState &state, const QList<SerialPortInfo> &ports = {})
{
    state.settings.channel = ChannelKind::serial;
    state.settings.serial = SerialParams{};
    scanFinds(state, ports);
}

} // namespace

class TestPortSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void refreshKeepsOrPicksTheSelection_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no ports leave the choice") << QStringLiteral("COM9") << QStringList{}
                                                   << QStringLiteral("COM9");
        QTest::newRow("listed choice stays") << QStringLiteral("COM2")
                                             << QStringList{QStringLiteral("COM1"), QStringLiteral("COM2")}
                                             << QStringLiteral("COM2");
        QTest::newRow("missing choice gives the first") << QStringLiteral("COM9")
                                                        << QStringList{QStringLiteral("COM1"), QStringLiteral("COM2")}
                                                        << QStringLiteral("COM1");
    }
    void refreshKeepsOrPicksTheSelection()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, found);
        QFETCH(QString, expected);
        AppState state;
        QList<SerialPortInfo> ports;
        for (const QString &name : found)
            ports << port(name);
        scanFinds(state, ports);
        state.settings.serialChoice.selectedPort = selected;
        state.settings.serial.port = selected;

        QCOMPARE(waitForError(state.refreshPorts()), std::nullopt);
        QCOMPARE(names(state.ports), found);
        QCOMPARE(state.settings.serialChoice.selectedPort, expected);
        QCOMPARE(state.settings.serial.port, expected);
        QVERIFY(!state.dirty);
        QVERIFY(!state.scanningPorts);
        QCOMPARE(sysTexts(state).last(), QStringLiteral("端口扫描：共 %1 个（系统 %1 / USB 0 / root 0）").arg(found.size()));
    }

    void countLineBySource()
    {
        AppState state;
        scanFinds(state, {port(QStringLiteral("COM1")), port(QStringLiteral("usb"), PortSource::usb),
                          port(QStringLiteral("/dev/ttyS1"), PortSource::root), port(QStringLiteral("COM2"))});
        QCOMPARE(waitForError(state.refreshPorts()), std::nullopt);
        QCOMPARE(sysTexts(state).last(), QStringLiteral("端口扫描：共 4 个（系统 2 / USB 1 / root 1）"));
        const qsizetype lines = state.logs.size();
        QCOMPARE(waitForError(state.refreshPorts(true)), std::nullopt);
        QCOMPARE(state.logs.size(), lines);
    }

    void secondRefreshDuringAScanDoesNothing()
    {
        AppState state;
        HeldScans scans;
        scans.attach(state);
        state.refreshPorts();
        QVERIFY(state.scanningPorts);
        state.refreshPorts();
        QCOMPARE(scans.calls, 1);

        scans.pending.first()->addResult(PortScanResult{{port(QStringLiteral("COM1"))}, {}});
        scans.pending.first()->finish();
        QTRY_VERIFY(!state.scanningPorts);
        QCOMPARE(sysTexts(state).filter(QStringLiteral("端口扫描")).size(), 1);
        QCOMPARE(names(state.ports), QStringList{QStringLiteral("COM1")});
    }

    void failedScanIsReported()
    {
        AppState state;
        HeldScans scans;
        scans.attach(state);
        state.ports = {port(QStringLiteral("COM1"))};
        state.refreshPorts();
        scans.pending.first()->setException(std::make_exception_ptr(MessageError(QStringLiteral("boom"))));
        scans.pending.first()->finish();
        QTRY_VERIFY(!state.scanningPorts);
        QCOMPARE(errTexts(state).last(), QStringLiteral("端口扫描失败：boom"));
        QCOMPARE(names(state.ports), QStringList{QStringLiteral("COM1")});
    }

    // The session scans once on its own, quietly, as soon as the loop runs.
    void quietScanAtStart()
    {
        AppState state;
        HeldScans scans;
        scans.attach(state);
        QTRY_COMPARE(scans.calls, 1);
        scans.pending.first()->addResult(PortScanResult{{port(QStringLiteral("COM4"))}, {}});
        scans.pending.first()->finish();
        QTRY_VERIFY(!state.scanningPorts);
        QCOMPARE(state.settings.serialChoice.selectedPort, QStringLiteral("COM4"));
        QCOMPARE(sysTexts(state).size(), 1); // the ready line alone
        QVERIFY(!state.dirty);
    }

    // A pseudo-terminal typed by its path joins the list and stays there
    // across rescans while it exists.
    void pathChosenByHandStaysWhileItExists()
    {
        PtyPair pty;
        AppState state;
        scanFinds(state, {port(QStringLiteral("/dev/ttyUSB0"))});
        QCOMPARE(waitForError(state.refreshPorts(true)), std::nullopt);

        state.selectPort(pty.path());
        QCOMPARE(state.settings.serialChoice.selectedPort, pty.path());
        QCOMPARE(state.settings.serial.port, pty.path());
        QVERIFY(state.dirty);
        QCOMPARE(names(state.ports), (QStringList{QStringLiteral("/dev/ttyUSB0"), pty.path()}));
        QCOMPARE(state.selectedPortInfo()->source, PortSource::system);
        QVERIFY(state.isTypedPort(pty.path()));

        state.selectPort(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(waitForError(state.refreshPorts()), std::nullopt);
        QCOMPARE(names(state.ports), (QStringList{QStringLiteral("/dev/ttyUSB0"), pty.path()}));
        // The scan found one; the path typed by hand is listed, not counted.
        QCOMPARE(sysTexts(state).last(), QStringLiteral("端口扫描：共 1 个（系统 1 / USB 0 / root 0）"));

        pty.closeFarEnd();
        QCOMPARE(waitForError(state.refreshPorts()), std::nullopt);
        QCOMPARE(names(state.ports), QStringList{QStringLiteral("/dev/ttyUSB0")});
    }

    void nameThatIsNoDeviceIsOnlySelected()
    {
        AppState state;
        scanFinds(state);
        state.selectPort(QStringLiteral("/tmp"));
        QCOMPARE(state.settings.serialChoice.selectedPort, QStringLiteral("/tmp"));
        QVERIFY(state.ports.isEmpty());
        QVERIFY(!state.selectedPortInfo());
    }

    // A stored choice that the scan misses but that exists is kept and stays
    // selected rather than being replaced by the first scanned port.
    void storedDevicePathSurvivesTheStartScan()
    {
        PtyPair pty;
        AppState state;
        useSerial(state, {port(QStringLiteral("/dev/ttyUSB0"))});
        state.settings.serialChoice.selectedPort = pty.path(); // as read from the configuration
        QTRY_COMPARE(state.ports.size(), 2);
        QCOMPARE(state.settings.serialChoice.selectedPort, pty.path());
        QCOMPARE(state.channelSummary(), pty.path() + QStringLiteral(" · 115200 8N1"));
    }

    void serialSessionOverAPseudoTerminal()
    {
        PtyPair pty;
        AppState state;
        useSerial(state);
        state.selectPort(pty.path());
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        const QString label = pty.path() + QStringLiteral(" · 115200 8N1");
        QVERIFY(hasSysLine(state, QStringLiteral("已打开 ") + label));

        QVERIFY(pty.send("ping"_qba));
        QTRY_COMPARE(state.rxBytes, 4);
        QVERIFY(state.sendNow(QStringLiteral("pong")));
        QCOMPARE(pty.receive(4), "pong"_qba);

        pty.closeFarEnd();
        QTRY_VERIFY(hasErrLine(state, label + QStringLiteral(" 连接异常")));
        // The session waits for the port to come back; one press ends the wait.
        QCOMPARE(state.status, QStringLiteral("等待重新连接…"));
        QVERIFY(state.linkLost && state.reconnecting());
        QCOMPARE(state.toggleConnection(), ToggleResult::closing);
        QTRY_COMPARE(state.status, QStringLiteral("未连接"));
        QVERIFY(hasSysLine(state, QStringLiteral("已关闭 串口")));
        QVERIFY(!state.link() && !state.linkLost && !state.reconnecting());
    }

    void androidOnlyPortKindsDoNotOpen_data()
    {
        QTest::addColumn<PortSource>("source");
        QTest::addColumn<QString>("failure");
        QTest::newRow("usb") << PortSource::usb
                             << QStringLiteral("打开失败：Unsupported operation: USB 串口仅在 Android 上可用");
        QTest::newRow("root") << PortSource::root
                              << QStringLiteral("打开失败：Unsupported operation: root 串口仅在 Android 上可用");
    }
    void androidOnlyPortKindsDoNotOpen()
    {
        QFETCH(PortSource, source);
        QFETCH(QString, failure);
        AppState state;
        useSerial(state, {port(QStringLiteral("adapter"), source)});
        QCOMPARE(waitForError(state.refreshPorts(true)), std::nullopt);
        state.toggleConnection();
        QTRY_VERIFY(hasErrLine(state, failure));
        QTRY_COMPARE(state.status, QStringLiteral("打开失败"));
        QVERIFY(!state.link());
    }
};

QTEST_GUILESS_MAIN(TestPortSelection)
#include "test_port_selection.moc"
