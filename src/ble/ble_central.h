#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// Filters a scan applies to every advertising report.
struct BleScanFilter {
    QStringList serviceUuids;           // any of them advertised; empty = all
    QStringList namePrefixes;           // the name starts with any of them; empty = all
    std::optional<bool> connectableOnly; // unset = all
};

// One advertising report.
struct BleScanResult {
    QString deviceId;
    std::optional<QString> rawName;
    std::optional<int> rssi;
    std::optional<bool> connectable;
    QStringList serviceUuids;
    QList<std::pair<int, QByteArray>> manufacturerData; // company identifier, bytes; in order
    QMap<QString, QByteArray> serviceData;              // service UUID text -> bytes

    // The raw name reduced to printable ASCII and trimmed; absent without a raw name.
    std::optional<QString> name() const;
};

// GATT characteristic properties as the platform reports them.
enum class GattProperty {
    broadcast,
    read,
    writeNoResponse,
    write,
    notify,
    indicate,
    authenticatedSignedWrites,
    extendedProperties,
};

struct GattCharacteristic {
    QString uuid;
    QList<GattProperty> properties;
};

struct GattService {
    QString uuid;
    QList<GattCharacteristic> characteristics;
};

// The platform's Bluetooth Low Energy central. Operations that wait return a
// future that fails with a QuorvixError carrying the platform's reason.
// Callbacks arrive on the event loop, never inside the call that set them up.
class BleCentral {
public:
    using ScanResultHandler = std::function<void(const BleScanResult &)>;
    using ValueChangeHandler =
        std::function<void(const QString &deviceId, const QString &characteristicUuid, const QByteArray &value)>;
    using ConnectionLostHandler = std::function<void(const QString &deviceId)>;
    using WriteRefusedHandler = std::function<void(const QString &deviceId, const QString &reason)>;

    virtual ~BleCentral() = default;

    // An empty handler removes the previous one.
    virtual void setScanResultHandler(ScanResultHandler handler) = 0;
    // Completes when scanning runs; fails when Bluetooth is unavailable.
    virtual QFuture<void> startScan(const BleScanFilter &filter) = 0;
    virtual QFuture<void> stopScan() = 0;

    virtual QFuture<void> connectDevice(const QString &deviceId) = 0;
    virtual QFuture<QList<GattService>> discoverServices(const QString &deviceId) = 0;
    virtual void setValueChangeHandler(ValueChangeHandler handler) = 0;
    // Fails when the characteristic refuses notifications and indications.
    virtual QFuture<void> subscribe(const QString &deviceId, const QString &serviceUuid,
                                    const QString &characteristicUuid) = 0;
    // Completes when the platform has taken the bytes.
    virtual QFuture<void> write(const QString &deviceId, const QString &serviceUuid, const QString &characteristicUuid,
                                const QByteArray &bytes, bool withoutResponse) = 0;
    virtual QFuture<void> disconnectDevice(const QString &deviceId) = 0;

    // Called when a connected device drops the connection on its own.
    virtual void setConnectionLostHandler(ConnectionLostHandler handler) = 0;
    // Called when the platform refuses, afterwards, a write it had taken
    // without waiting for the device's response.
    virtual void setWriteRefusedHandler(WriteRefusedHandler handler) = 0;
    // The ATT MTU negotiated with a connected device, when the platform knows it.
    virtual std::optional<int> negotiatedMtu(const QString &deviceId) const = 0;
};
