#pragma once

#include "session/app_state.h"
#include "support/fake_ble_central.h"

#include <QTest>

// GATT UUIDs as a platform central reports them (lower case).
namespace gatt {
inline const QString uartService = QStringLiteral("6e400001-b5a3-f393-e0a9-e50e24dcca9e");
inline const QString uartRx = QStringLiteral("6e400002-b5a3-f393-e0a9-e50e24dcca9e"); // the device receives
inline const QString uartTx = QStringLiteral("6e400003-b5a3-f393-e0a9-e50e24dcca9e"); // the device sends
inline const QString hm10Service = QStringLiteral("0000ffe0-0000-1000-8000-00805f9b34fb");
inline const QString hm10Char = QStringLiteral("0000ffe1-0000-1000-8000-00805f9b34fb");
inline const QString batteryService = QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb");
inline const QString batteryLevel = QStringLiteral("00002a19-0000-1000-8000-00805f9b34fb");

inline GattService service(const QString &uuid, const QList<GattCharacteristic> &characteristics)
{
    return {uuid, characteristics};
}

// Battery first, a transparent-serial service next, the UART service last.
inline QList<GattService> sensorServices()
{
    using P = GattProperty;
    return {
        service(batteryService, {{batteryLevel, {P::read, P::notify}}}),
        service(hm10Service, {{hm10Char, {P::read, P::writeNoResponse, P::write, P::notify}}}),
        service(uartService, {{uartRx, {P::write, P::writeNoResponse}}, {uartTx, {P::notify}}}),
    };
}
} // namespace gatt

// A session on the BLE channel whose central is a fake the test plays.
struct BleSession {
    AppState state;
    FakeBleCentral *central = nullptr;

    BleSession()
    {
        auto fake = std::make_unique<FakeBleCentral>();
        central = fake.get();
        central->services = gatt::sensorServices();
        state.setBleCentral(std::move(fake));
        state.settings.channel = ChannelKind::ble;
    }

    static BleDevice device(const QString &id = QStringLiteral("C4:7C:8D:6A:12:34"),
                            const QString &name = QStringLiteral("Z-Sensor"))
    {
        BleDevice d;
        d.id = id;
        d.name = name;
        d.connectable = true;
        return d;
    }

    // Connects and waits until the session reports the outcome.
    bool connect(const BleDevice &target = device())
    {
        state.connectBleDevice(target);
        return QTest::qWaitFor([&] { return !state.bleConnecting; }, 5000) && state.connected;
    }
};
