#include "session/app_state.h"
#include "support/session_fixture.h"

#include <QRegularExpression>
#include <QTest>

// The platform central as built by default, on a machine that has no
// Bluetooth adapter: every operation fails fast with the platform's reason.
class TestQtBleCentral : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sessionWithoutBleNeverWakesTheStack()
    {
        // Qt Bluetooth warns about BlueZ as soon as it looks for an adapter.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("blue"), QRegularExpression::CaseInsensitiveOption));
        AppState state;
        state.setChannel(ChannelKind::ble);
        state.toggleConnection();
        state.setChannel(ChannelKind::serial);
        QTest::qWait(20);
        QVERIFY(hasSysLine(state, QStringLiteral("请先扫描并选择 BLE 设备")));
    }

    void scanFailsWithTheReason()
    {
        AppState state;
        state.settings.channel = ChannelKind::ble;
        state.scanBle();
        QTRY_VERIFY_WITH_TIMEOUT(hasErrLineStartingWith(state, QStringLiteral("BLE 扫描失败：")), 10000);
        QVERIFY(!state.bleScanning);
        const QString line = errTexts(state).last();
        QVERIFY2(line.size() > QStringLiteral("BLE 扫描失败：").size() + 3, qPrintable(line));
        QVERIFY(!state.advPumpTimer.isActive() && !state.bleScanTimer.isActive());
    }

    void connectFailsWithTheReason()
    {
        AppState state;
        state.settings.channel = ChannelKind::ble;
        BleDevice device;
        device.id = QStringLiteral("C4:7C:8D:6A:12:34");
        device.name = QStringLiteral("Z-Sensor");
        state.connectBleDevice(device);
        QTRY_VERIFY_WITH_TIMEOUT(!state.bleConnecting, 30000);
        QVERIFY(!state.connected);
        QCOMPARE(state.status, QStringLiteral("连接失败"));
        QVERIFY2(hasErrLineStartingWith(state, QStringLiteral("BLE 连接失败：")), qPrintable(errTexts(state).join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestQtBleCentral)
#include "test_qt_ble_central.moc"
