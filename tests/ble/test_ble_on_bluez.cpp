/*
 * Drives a whole AppState session through QtBleCentral and checks what comes out at both ends: the
 * status and log lines on one side, the connects and writes seen by the fake on the other. One
 * FakeBluez serves the whole run, while init() gives every test a fresh session. A test first sets
 * up the fake's device, delays and failures, then starts a connect, scan or send, and spins the
 * event loop until the result shows. The link must be down before the next test begins, because
 * the fake outlives the session.
 */
#include "ble/qt_ble_central.h"
#include "session/app_state.h"
#include "support/event_loop_watch.h"
#include "support/fake_bluez.h"
#include "support/session_fixture.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

// The session and the Qt Bluetooth central, unchanged, through Qt's BlueZ
// backend against a fake BlueZ on a private bus.
namespace {

// Serves both as the fake device's address and as BleDevice::id, so the two descriptions mean the
// same device.
const QString address = QStringLiteral("C4:7C:8D:6A:12:34");
const QString uartService = QStringLiteral("6e400001-b5a3-f393-e0a9-e50e24dcca9e");
const QString uartRx = QStringLiteral("6e400002-b5a3-f393-e0a9-e50e24dcca9e");
const QString uartTx = QStringLiteral("6e400003-b5a3-f393-e0a9-e50e24dcca9e");
const QString batteryService = QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb");
const QString batteryLevel = QStringLiteral("00002a19-0000-1000-8000-00805f9b34fb");
const QString configService = QStringLiteral("0000fe59-0000-1000-8000-00805f9b34fb");
const QString configChar = QStringLiteral("8ec90003-f315-4f60-9fb8-838830daea50");

// By default both kinds of write are offered, and the session is expected to pick the confirmed
// one. Passing only "write-without-response" leaves it no choice but the unconfirmed kind.
FakeBluez::Service uart(const QStringList &rxFlags = {QStringLiteral("write"), QStringLiteral("write-without-response")})
{
    return {uartService, {{uartRx, rxFlags}, {uartTx, {QStringLiteral("notify")}}}};
}

// Writable but with nothing to read or subscribe to, so it can tempt the choice of transmit
// characteristic but never serve for receiving.
FakeBluez::Service writeOnly()
{
    return {configService, {{configChar, {QStringLiteral("write")}}}};
}

FakeBluez::Service readable()
{
    return {batteryService, {{batteryLevel, {QStringLiteral("read")}}}};
}

// Takes the place of a scan result, so a test can connect without scanning first. The name comes
// back in log lines such as "BLE 连接已断开 Z-Sensor".
BleDevice device()
{
    BleDevice d;
    d.id = address;
    d.name = QStringLiteral("Z-Sensor");
    d.connectable = true;
    return d;
}

// Counting lets a test demand exactly one line, or none, whatever text follows the prefix.
qsizetype countStartingWith(const QStringList &texts, const QString &prefix)
{
    return std::count_if(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.startsWith(prefix); });
}

} // namespace

Q_DECLARE_METATYPE(QList<FakeBluez::Service>)

class TestBleOnBluez : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBluez> bluez;
    // Declared after the fake, so it is destroyed first if both are still alive at the end.
    std::unique_ptr<AppState> state;

    void useDevice(const QList<FakeBluez::Service> &services)
    {
        bluez->addDevice({address, QStringLiteral("Z-Sensor"), services});
    }

    // Waits for the outcome of a connect; a hang fails here.
    bool connectAndWait()
    {
        // The wait relies on bleConnecting being set before this call returns. Its going false
        // only means that the attempt ended, so `connected` decides the result. A refusal and a
        // hang both return false, which is why the failure tests also check the log.
        state->connectBleDevice(device());
        return QTest::qWaitFor([&] { return !state->bleConnecting; }, 10000) && state->connected;
    }

private Q_SLOTS:
    void initTestCase()
    {
        bluez = std::make_unique<FakeBluez>();
        // A failure in initTestCase() makes Qt Test skip all the tests, so a missing bus is
        // reported once with its reason.
        QVERIFY2(bluez->isRunning(), qPrintable(bluez->error()));
    }

    void init()
    {
        // Runs before the session is built, so that nothing saved by an earlier test can reach it.
        forgetSavedConfig();
        state = std::make_unique<AppState>();
        state->setBleCentral(std::make_unique<QtBleCentral>());
        state->settings.channel = ChannelKind::ble;
        // Short limits keep the timeout tests quick. The messages that name "1 秒" depend on them,
        // and tests that need more time raise single fields.
        state->bleDeadlines = {1000, 1000, 300};
        bluez->reset();
        // A controller is released only once it reports disconnected.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("deleted while connected")));
    }

    void cleanup()
    {
        if (state->selectedDevice)
            state->disconnectBle();
        // The disconnect finishes asynchronously, so the session is kept alive until the fake sees
        // the link go.
        QTRY_VERIFY_WITH_TIMEOUT(!bluez->isConnected(address), 5000);
        state.reset();
    }

    void refusedConnectFailsWithTheReasonAndCanBeRetried()
    {
        useDevice({uart()});
        bluez->failConnects(1, QStringLiteral("le-connection-abort-by-local"));
        QVERIFY(!connectAndWait());
        QCOMPARE(state->status, QStringLiteral("连接失败"));
        QVERIFY2(hasErrLine(*state, QStringLiteral("BLE 连接失败：设备拒绝或中止了连接")),
                 qPrintable(sysTexts(*state).join(u'\n')));

        // No device is passed here: the one chosen for the refused attempt must still be selected.
        QCOMPARE(state->toggleConnection(), ToggleResult::opening);
        QTRY_VERIFY_WITH_TIMEOUT(state->connected, 10000);
        // The refused call counts too: one refused and one accepted.
        QCOMPARE(bluez->connectCalls(), 2);
    }

    void everyServiceIsFound_data()
    {
        QTest::addColumn<QList<FakeBluez::Service>>("services");
        // The UART comes last in both rows, so a discovery that got stuck on an earlier service
        // would never reach it.
        QTest::newRow("write-only service before the UART") << QList<FakeBluez::Service>{writeOnly(), uart()};
        QTest::newRow("service without reads after one with")
            << QList<FakeBluez::Service>{readable(), writeOnly(), uart()};
    }
    void everyServiceIsFound()
    {
        QFETCH(QList<FakeBluez::Service>, services);
        useDevice(services);
        QVERIFY2(connectAndWait(), qPrintable(sysTexts(*state).join(u'\n')));
        QCOMPARE(state->bleServices.size(), services.size());
        // The names swap sides: the device's RX is what the session writes to, and its TX is what
        // the session listens on. configChar is writable and listed earlier, yet must not be
        // chosen.
        QCOMPARE(state->txChar->uuid, uartRx);
        QCOMPARE(state->rxChar->uuid, uartTx);

        bluez->notify(address, uartTx, "hello");
        QTRY_VERIFY(std::any_of(state->logs.cbegin(), state->logs.cend(), [](const LogLine &line) {
            return line.dir == LogDir::rx && line.data == QByteArray("hello");
        }));
        state->sendBytes("hi");
        QTRY_COMPARE(bluez->writes().size(), 1);
        QCOMPARE(bluez->writes().first().bytes, QByteArray("hi"));
        QCOMPARE(bluez->writes().first().withoutResponse, false);
    }

    void connectThatNeverCompletesTimesOut()
    {
        useDevice({uart()});
        // The link comes up but its services never resolve, so only the connect deadline can end
        // the attempt.
        bluez->neverResolveServices(true);
        QVERIFY(!connectAndWait());
        QVERIFY2(hasErrLine(*state, QStringLiteral("BLE 连接失败：连接超时（1 秒）")),
                 qPrintable(sysTexts(*state).join(u'\n')));
        // Reporting the timeout is not enough; the half-open link has to be released as well.
        QTRY_VERIFY(!bluez->isConnected(address));
    }

    // The platform would still deliver a write whose confirmation timed out:
    // the connection goes with it, so that what is called failed never arrives.
    void unconfirmedWriteTimesOutAndIsDroppedWithTheConnection()
    {
        useDevice({uart()});
        QVERIFY(connectAndWait());
        // Longer than the write limit, so "first" fails while its reply is still outstanding and
        // "queued" is waiting behind it.
        bluez->delayWriteReplies(1500);
        state->sendBytes("first");
        state->sendBytes("queued");
        const QString failure =
            QStringLiteral("发送失败：写入确认超时（1 秒），已断开连接以丢弃未完成的写入，正在重新连接");
        QTRY_VERIFY_WITH_TIMEOUT(hasErrLine(*state, failure), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(state->connected, 5000);
        // The connect at the start plus the automatic reconnect.
        QCOMPARE(bluez->connectCalls(), 2);

        bluez->delayWriteReplies(0);
        state->sendBytes("second");
        QTRY_COMPARE(bluez->writes().size(), 1);
        QTest::qWait(1800); // past the time the first write would have been answered
        QCOMPARE(bluez->writes().size(), 1);
        QCOMPARE(bluez->writes().first().bytes, QByteArray("second"));
        // Two sends were lost, but they share one cause and so one failure line.
        QCOMPARE(countStartingWith(errTexts(*state), QStringLiteral("发送失败：")), 1);
    }

    void dropDuringAWriteIsOneFailureAndTheQueueIsNotTried()
    {
        useDevice({uart()});
        QVERIFY(connectAndWait());
        bluez->delayWriteReplies(1000);
        // Well above the 1000 ms reply delay, so the drop after about 100 ms ends the write and
        // the deadline plays no part.
        state->bleDeadlines.writeMs = 5000;
        state->sendBytes("first");
        state->sendBytes("queued");
        QTest::qWait(100);
        bluez->drop(address);
        QTRY_VERIFY(hasSysLine(*state, QStringLiteral("BLE 连接已断开 Z-Sensor")));
        // Gives a second failure line, from the queued send, time to appear before the exact
        // comparison.
        QTest::qWait(300);
        QVERIFY2(errTexts(*state) == QStringList{QStringLiteral("发送失败：设备已断开连接")},
                 qPrintable(errTexts(*state).join(u'\n')));
        QVERIFY(bluez->writes().isEmpty());
    }

    // A device that goes right after its services resolve, or while the
    // daemon is slow to list them, never counts as connected, and what the
    // user locked on it before stays as it was.
    void dropWhileResolvingFailsAndKeepsTheLocks_data()
    {
        QTest::addColumn<int>("listingDelayMs");
        QTest::addColumn<int>("dropAfterMs");
        QTest::newRow("drop right after resolve") << 0 << 0;
        QTest::newRow("drop within 10 ms") << 0 << 10;
        // The drop at 20 ms falls inside the 300 ms listing.
        QTest::newRow("drop while the listing is slow") << 300 << 20;
    }
    void dropWhileResolvingFailsAndKeepsTheLocks()
    {
        QFETCH(int, listingDelayMs);
        QFETCH(int, dropAfterMs);
        // One characteristic that can both send and notify, so it can be locked in both
        // directions. The UART beside it is the alternative: a lock that was replaced would show
        // up as a different UUID.
        useDevice({uart(), {configService, {{configChar, {QStringLiteral("write"), QStringLiteral("notify")}}}}});
        state->settings.ble.lastDevice = address;
        state->settings.ble.txChar = configChar;
        state->settings.ble.rxChar = configChar;
        // A reconnect could add log lines or even succeed, and the checks below expect one failure
        // and no connection.
        state->settings.ble.autoReconnect = false;
        // The drop, not a slow listing on a busy machine, is what ends the connect.
        state->bleDeadlines.connectMs = 5000;
        state->bleDeadlines.discoveryMs = 5000;
        bluez->delayObjectListing(listingDelayMs);
        bluez->dropAfterResolve(dropAfterMs);
        QVERIFY(!connectAndWait());
        QTest::qWait(300);
        QVERIFY2(errTexts(*state) == QStringList{QStringLiteral("BLE 连接失败：设备在建立连接的过程中断开")},
                 qPrintable(state->logs.size() ? (sysTexts(*state) + errTexts(*state)).join(u'\n') : QString()));
        QCOMPARE(countStartingWith(sysTexts(*state), QStringLiteral("BLE 已连接")), 0);
        QVERIFY(!hasSysLine(*state, QStringLiteral("该设备没有可订阅的通知特征，只能发送")));
        QVERIFY(!state->connected);
        // The live settings and the copy to be saved are checked separately, since either could
        // lose the locks alone.
        for (const Settings &settings : {state->settings, state->settingsToSave()}) {
            QCOMPARE(settings.ble.txChar, configChar);
            QCOMPARE(settings.ble.rxChar, configChar);
        }
    }

    // Qt's backend waits for the daemon on the thread that calls it; the
    // window's thread never does.
    void aSilentDaemonNeverStallsTheEventLoop()
    {
        useDevice({uart()});
        // Calls now get no answer, so any wait for a reply on this thread would stall the loop
        // while it is being watched.
        bluez->setSilent(true);
        EventLoopWatch watch;
        state->scanBle();
        state->connectBleDevice(device());
        QVERIFY(watch.runFor(1500));
        // Answers resume so that the connect can settle, whichever way it ends, before cleanup()
        // runs.
        bluez->setSilent(false);
        QTRY_VERIFY_WITH_TIMEOUT(!state->bleConnecting, 10000);
    }

    void goingAwayWithAnOperationPendingReleasesTheDevice_data()
    {
        QTest::addColumn<QString>("pending");
        QTest::newRow("connect") << QStringLiteral("connect");
        QTest::newRow("subscribe") << QStringLiteral("subscribe");
        QTest::newRow("write") << QStringLiteral("write");
    }
    void goingAwayWithAnOperationPendingReleasesTheDevice()
    {
        QFETCH(QString, pending);
        useDevice({uart()});
        // Each branch leaves a different step unfinished: resolving services, subscribing, or
        // confirming a write. The session is then destroyed with no disconnect call first.
        if (pending == u"connect") {
            bluez->neverResolveServices(true);
            state->connectBleDevice(device());
            QTRY_VERIFY(bluez->isConnected(address));
        } else if (pending == u"subscribe") {
            bluez->holdStartNotify(true);
            state->connectBleDevice(device());
            QTRY_VERIFY(bluez->isConnected(address));
        } else {
            QVERIFY(connectAndWait());
            bluez->delayWriteReplies(3000);
            state->sendBytes("x");
            QTest::qWait(100);
        }
        // The "deleted while connected" warning fails the test (see init).
        state.reset();
        bluez->setSilent(false);
        QTRY_VERIFY_WITH_TIMEOUT(!bluez->isConnected(address), 5000);
        // cleanup() dereferences `state`, so a session has to exist again.
        state = std::make_unique<AppState>();
    }

    void refusedWriteWithoutResponseIsReported()
    {
        useDevice({uart({QStringLiteral("write-without-response")})});
        QVERIFY(connectAndWait());
        bluez->refuseWrites(QStringLiteral("Not permitted"));
        state->sendBytes("x");
        QTRY_VERIFY(hasErrLine(*state, QStringLiteral("发送失败：设备拒绝写入特征值")));
        // The refused write must be in the fake's record too, or first() would have nothing to
        // return.
        QVERIFY(bluez->writes().first().withoutResponse);
    }

    void dropWhileSettingUpIsAFailure()
    {
        useDevice({uart()});
        // The link is lost at the subscription, the last stage of setting up, and the session must
        // not have announced a connection by then.
        bluez->dropOnStartNotify(true);
        QVERIFY(!connectAndWait());
        QCOMPARE(state->status, QStringLiteral("连接失败"));
        QVERIFY2(hasErrLineStartingWith(*state, QStringLiteral("BLE 连接失败：")), qPrintable(sysTexts(*state).join(u'\n')));
        QVERIFY2(countStartingWith(sysTexts(*state), QStringLiteral("BLE 已连接")) == 0, qPrintable(sysTexts(*state).join(u'\n')));
    }

    void reconnectsAfterADropWithTheAttemptsSummarised()
    {
        useDevice({uart()});
        state->settings.ble.reconnectSeconds = 1;
        QVERIFY(connectAndWait());
        // Only the next two connects fail, so the third retry gets through. The gaps add up to 7
        // s, within the 15 s allowed below.
        bluez->failConnects(2, QStringLiteral("le-connection-abort-by-local"));
        bluez->drop(address);
        QTRY_VERIFY(hasSysLine(*state, QStringLiteral("BLE 连接已断开 Z-Sensor")));
        // Retries 1 s, 2 s and 4 s apart.
        QTRY_VERIFY_WITH_TIMEOUT(state->connected, 15000);
        // The first connect, two refused retries and the accepted one make four.
        QCOMPARE(bluez->connectCalls(), 4);
        // Both refused retries are covered by a single line, under the reconnect wording and not
        // the one for a connect the user started.
        QCOMPARE(countStartingWith(errTexts(*state), QStringLiteral("BLE 自动重连失败：")), 1);
        QCOMPARE(countStartingWith(errTexts(*state), QStringLiteral("BLE 连接失败：")), 0);
        QVERIFY(hasSysLine(*state, QStringLiteral("BLE 自动重连成功：第 3 次尝试")));
    }

    void scanListsNamelessDevicesAsUnnamed()
    {
        const QString nameless = QStringLiteral("F0:0D:00:00:00:01");
        useDevice({uart()});
        // The empty second field is the name.
        bluez->addDevice({nameless, {}, {}});
        state->scanBle();
        QTRY_VERIFY_WITH_TIMEOUT(state->bleDevices.size() == 2, 5000);
        QVERIFY(bluez->isDiscovering());
        // Matched by id, so the order in which the devices were found does not matter.
        for (const BleDevice &found : std::as_const(state->bleDevices))
            QCOMPARE(found.name, found.id == nameless ? QStringLiteral("（未命名）") : QStringLiteral("Z-Sensor"));
        // bleScanning must be false at once, while the fake learns of the stop over the bus and is
        // given time.
        state->dispose();
        QVERIFY(!state->bleScanning);
        QTRY_VERIFY(!bluez->isDiscovering());
    }

    void disposeLeavesNothingRunning()
    {
        useDevice({uart()});
        QVERIFY(connectAndWait());
        bluez->delayWriteReplies(100);
        state->settings.ble.writeGapMs = 0;
        state->sendBytes(QByteArray(200, 'a'));
        QTRY_VERIFY(!bluez->writes().isEmpty());
        // Comes as soon as the first write is recorded, so whatever is left of the 200 bytes must
        // be abandoned.
        state->dispose();
        // Taken before the link goes down, so even a disconnect message logged after dispose()
        // would fail the test.
        const auto lines = state->logs.size();
        QTRY_VERIFY_WITH_TIMEOUT(!bluez->isConnected(address), 5000);
        // Taken only once the link is down, because a write already under way could still land
        // until then.
        const auto writes = bluez->writes().size();
        bluez->notify(address, uartTx, "late");
        QTest::qWait(300);
        QCOMPARE(bluez->writes().size(), writes);
        QCOMPARE(state->logs.size(), lines);
    }
};

QTEST_GUILESS_MAIN(TestBleOnBluez)
#include "test_ble_on_bluez.moc"
