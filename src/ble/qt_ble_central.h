#pragma once

#include "ble/ble_central.h"

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QObject>


class QBluetoothDeviceDiscoveryAgent;
class GattConnection;

// The central on Qt Bluetooth. The platform's scan filter support is thin, so
// every report is filtered here. Qt objects are created on first use only:
// merely constructing this touches no Bluetooth stack.
class QtBleCentral : public QObject, public BleCentral {
public:
    explicit QtBleCentral(QObject *parent = nullptr);
    ~QtBleCentral() override;

    void setScanResultHandler(ScanResultHandler handler) override;
    QFuture<void> startScan(const BleScanFilter &filter) override;
    QFuture<void> stopScan() override;

    QFuture<void> connectDevice(const QString &deviceId) override;
    QFuture<QList<GattService>> discoverServices(const QString &deviceId) override;
    void setValueChangeHandler(ValueChangeHandler handler) override;
    QFuture<void> subscribe(const QString &deviceId, const QString &serviceUuid,
                            const QString &characteristicUuid) override;
    QFuture<void> write(const QString &deviceId, const QString &serviceUuid, const QString &characteristicUuid,
                        const QByteArray &bytes, bool withoutResponse) override;
    QFuture<void> disconnectDevice(const QString &deviceId) override;

    void setConnectionLostHandler(ConnectionLostHandler handler) override;
    void setWriteRefusedHandler(WriteRefusedHandler handler) override;
    std::optional<int> negotiatedMtu(const QString &deviceId) const override;

private:
    void onDeviceReport(const QBluetoothDeviceInfo &info);
    bool passesFilter(const QBluetoothDeviceInfo &info) const;
    GattConnection *connectionOf(const QString &deviceId) const;
    void dropConnection(const QString &deviceId);

    QBluetoothDeviceDiscoveryAgent *agent_ = nullptr;
    BleScanFilter filter_;
    // Every device seen, so that connecting has the full device record.
    QHash<QString, QBluetoothDeviceInfo> seen_;
    QHash<QString, GattConnection *> connections_; // children of this central
    ScanResultHandler scanResultHandler_;
    ValueChangeHandler valueChangeHandler_;
    ConnectionLostHandler connectionLostHandler_;
    WriteRefusedHandler writeRefusedHandler_;
};
