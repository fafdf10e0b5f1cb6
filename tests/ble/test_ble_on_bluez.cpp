#include "ble/qt_ble_central.h"
#include "session/app_state.h"
#include "support/fake_bluez.h"
#include "support/session_fixture.h"

#include <QLowEnergyController>
#include <QRegularExpression>
#include <QTest>

#include <memory>

// The session and the Qt Bluetooth central, unchanged, through Qt's BlueZ
// backend against a fake BlueZ on a private bus.
namespace {

const QString address = QStringLiteral("C4:7C:8D:6A:12:34");
const QString uartService = QStringLiteral("6e400001-b5a3-f393-e0a9-e50e24dcca9e");
const QString uartRx = QStringLiteral("6e400002-b5a3-f393-e0a9-e50e24dcca9e");
const QString uartTx = QStringLiteral("6e400003-b5a3-f393-e0a9-e50e24dcca9e");
const QString batteryService = QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb");
const QString batteryLevel = QStringLiteral("00002a19-0000-1000-8000-00805f9b34fb");
const QString configService = QStringLiteral("0000fe59-0000-1000-8000-00805f9b34fb");
const QString configChar = QStringLiteral("8ec90003-f315-4f60-9fb8-838830daea50");

FakeBluez::Service uart(const QStringList &rxFlags = {QStringLiteral("write"), QStringLiteral("write-without-response")})
{
    return {uartService, {{uartRx, rxFlags}, {uartTx, {QStringLiteral("notify")}}}};
}

FakeBluez::Service writeOnly()
{
    return {configService, {{configChar, {QStringLiteral("write")}}}};
}

FakeBluez::Service readable()
{
    return {batteryService, {{batteryLevel, {QStringLiteral("read")}}}};
}

BleDevice device()
{
    BleDevice d;
    d.id = address;
    d.name = QStringLiteral("Z-Sensor");
    d.connectable = true;
    return d;
}

qsizetype countStartingWith(const AppState &state, const QString &prefix)
{
    const QStringList texts = sysTexts(state);
    return std::count_if(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.startsWith(prefix); });
}

} // namespace

Q_DECLARE_METATYPE(QList<FakeBluez::Service>)

class TestBleOnBluez : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBluez> bluez;
    std::unique_ptr<AppState> state;
    QtBleCentral *central = nullptr; // owned by the session

    void useDevice(const QList<FakeBluez::Service> &services)
    {
        bluez->addDevice({address, QStringLiteral("Z-Sensor"), services});
    }

    // Waits for the outcome of a connect; a hang fails here.
    bool connectAndWait()
    {
        state->connectBleDevice(device());
        return QTest::qWaitFor([&] { return !state->bleConnecting; }, 10000) && state->connected;
    }

private Q_SLOTS:
    void initTestCase()
    {
        bluez = std::make_unique<FakeBluez>();
        QVERIFY2(bluez->isRunning(), qPrintable(bluez->error()));
    }

    void init()
    {
        forgetSavedConfig();
        state = std::make_unique<AppState>();
        auto qtCentral = std::make_unique<QtBleCentral>();
        central = qtCentral.get();
        state->setBleCentral(std::move(qtCentral));
        state->settings.channel = ChannelKind::ble;
        state->bleDeadlines = {1000, 1000, 300};
        bluez->reset();
        // A controller is released only once it reports disconnected.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("deleted while connected")));
    }

    void cleanup()
    {
        if (state->selectedDevice)
            state->disconnectBle();
        QTRY_VERIFY_WITH_TIMEOUT(!bluez->isConnected(address), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(central->findChildren<QLowEnergyController *>().isEmpty(), 5000);
        state.reset();
    }

    void refusedConnectFailsWithTheReasonAndCanBeRetried()
    {
        useDevice({uart()});
        bluez->failConnects(1, QStringLiteral("le-connection-abort-by-local"));
        QVERIFY(!connectAndWait());
        QCOMPARE(state->status, QStringLiteral("连接失败"));
        QVERIFY2(hasSysLine(*state, QStringLiteral("BLE 连接失败：设备拒绝或中止了连接")),
                 qPrintable(sysTexts(*state).join(u'\n')));

        QCOMPARE(state->toggleConnection(), ToggleResult::opening);
        QTRY_VERIFY_WITH_TIMEOUT(state->connected, 10000);
        QCOMPARE(bluez->connectCalls(), 2);
    }

    void everyServiceIsFound_data()
    {
        QTest::addColumn<QList<FakeBluez::Service>>("services");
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
        bluez->neverResolveServices(true);
        QVERIFY(!connectAndWait());
        QVERIFY2(hasSysLine(*state, QStringLiteral("BLE 连接失败：连接超时（1 秒）")),
                 qPrintable(sysTexts(*state).join(u'\n')));
        QTRY_VERIFY(!bluez->isConnected(address));
    }

    void unconfirmedWriteTimesOutAndFreesTheQueue()
    {
        useDevice({uart()});
        QVERIFY(connectAndWait());
        bluez->delayWriteReplies(1500);
        state->sendBytes("first");
        QTRY_VERIFY_WITH_TIMEOUT(hasSysLine(*state, QStringLiteral("发送失败：写入确认超时（1 秒）")), 5000);

        // The platform answers the late confirmation first, then takes the next one.
        state->bleDeadlines.writeMs = 5000;
        state->sendBytes("second");
        QTRY_COMPARE_WITH_TIMEOUT(bluez->writes().size(), 2, 5000);
        QCOMPARE(bluez->writes().last().bytes, QByteArray("second"));
        QTest::qWait(400);
        QCOMPARE(countStartingWith(*state, QStringLiteral("发送失败：")), 1);
    }

    void refusedWriteWithoutResponseIsReported()
    {
        useDevice({uart({QStringLiteral("write-without-response")})});
        QVERIFY(connectAndWait());
        bluez->refuseWrites(QStringLiteral("Not permitted"));
        state->sendBytes("x");
        QTRY_VERIFY(hasSysLine(*state, QStringLiteral("发送失败：设备拒绝写入特征值")));
        QVERIFY(bluez->writes().first().withoutResponse);
    }

    void dropWhileSettingUpIsAFailure()
    {
        useDevice({uart()});
        bluez->dropOnStartNotify(true);
        QVERIFY(!connectAndWait());
        QCOMPARE(state->status, QStringLiteral("连接失败"));
        QVERIFY2(hasSysLineStartingWith(*state, QStringLiteral("BLE 连接失败：")), qPrintable(sysTexts(*state).join(u'\n')));
        QVERIFY2(countStartingWith(*state, QStringLiteral("BLE 已连接")) == 0, qPrintable(sysTexts(*state).join(u'\n')));
    }

    void reconnectsAfterADropWithTheAttemptsSummarised()
    {
        useDevice({uart()});
        state->settings.ble.reconnectSeconds = 1;
        QVERIFY(connectAndWait());
        bluez->failConnects(2, QStringLiteral("le-connection-abort-by-local"));
        bluez->drop(address);
        QTRY_VERIFY(hasSysLine(*state, QStringLiteral("BLE 连接已断开 Z-Sensor")));
        // Retries 1 s, 2 s and 4 s apart.
        QTRY_VERIFY_WITH_TIMEOUT(state->connected, 15000);
        QCOMPARE(bluez->connectCalls(), 4);
        QCOMPARE(countStartingWith(*state, QStringLiteral("BLE 自动重连失败：")), 1);
        QCOMPARE(countStartingWith(*state, QStringLiteral("BLE 连接失败：")), 0);
        QVERIFY(hasSysLine(*state, QStringLiteral("BLE 自动重连成功：第 3 次尝试")));
    }

    void scanListsNamelessDevicesAsUnnamed()
    {
        const QString nameless = QStringLiteral("F0:0D:00:00:00:01");
        useDevice({uart()});
        bluez->addDevice({nameless, {}, {}});
        state->scanBle();
        QTRY_VERIFY_WITH_TIMEOUT(state->bleDevices.size() == 2, 5000);
        QVERIFY(bluez->isDiscovering());
        for (const BleDevice &found : std::as_const(state->bleDevices))
            QCOMPARE(found.name, found.id == nameless ? QStringLiteral("（未命名）") : QStringLiteral("Z-Sensor"));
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
        state->dispose();
        const auto lines = state->logs.size();
        QTRY_VERIFY_WITH_TIMEOUT(!bluez->isConnected(address), 5000);
        const auto writes = bluez->writes().size();
        bluez->notify(address, uartTx, "late");
        QTest::qWait(300);
        QCOMPARE(bluez->writes().size(), writes);
        QCOMPARE(state->logs.size(), lines);
    }
};

QTEST_GUILESS_MAIN(TestBleOnBluez)
#include "test_ble_on_bluez.moc"
