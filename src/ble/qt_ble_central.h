#pragma once

#include "ble/ble_central.h"

#include <QHash>
#include <QObject>
#include <QThread>

class QtBleStack;

// The central on Qt Bluetooth, driven from a thread of its own: the
// platform's backend waits for the Bluetooth daemon on the thread that calls
// it, and a daemon that does not answer must not stop the caller's event
// loop. Calls and handlers stay on the caller's thread; the Qt objects live
// and die on the central's thread, which ends when the central goes, after
// every connection has been closed. The platform's scan filter support is
// thin, so every report is filtered here. Nothing starts before first use.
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

    // How long going away waits for the devices to be disconnected.
    static constexpr int shutdownBoundMs = 3000;

private:
    QtBleStack &stack();
    // Runs `work` on the central's thread; its future's outcome comes back
    // through the one returned.
    template <typename T, typename Work> QFuture<T> onStack(Work work);

    QThread thread_;
    QtBleStack *stack_ = nullptr; // lives on thread_
    QHash<QString, int> mtus_;
    ScanResultHandler scanResultHandler_;
    ValueChangeHandler valueChangeHandler_;
    ConnectionLostHandler connectionLostHandler_;
    WriteRefusedHandler writeRefusedHandler_;
};
