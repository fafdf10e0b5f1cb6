#pragma once

#include "ble/ble_central.h"
#include "model/errors.h"
#include "model/futures.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>

// A BLE central without a radio: it answers from the tables a test sets up,
// records what the session asks of it, and lets the test play the device
// (advertising reports, notifications, a dropped connection). Like a real
// central, it completes every operation from the event loop.
class FakeBleCentral : public QObject, public BleCentral {
public:
    struct Write {
        QString deviceId;
        QString serviceUuid;
        QString charUuid;
        QByteArray bytes;
        bool withoutResponse = false;
        qint64 atMs = 0; // since the central was made
    };

    // --- what the test sets up -----------------------------------------------
    std::optional<QString> scanError;
    std::optional<QString> connectError;
    bool connectHangs = false;  // the connect never completes
    bool discoveryHangs = false; // the service discovery never completes
    QList<GattService> services;
    QSet<QString> refusingNotify; // characteristic UUIDs whose subscription fails
    int writeDelayMs = 0;
    std::optional<QString> writeError;
    std::optional<int> mtu;
    // Disconnects then end only at finishHeldDisconnects(), like a slow stack.
    bool holdDisconnects = false;

    // --- what the session did ------------------------------------------------
    QList<BleScanFilter> scans;
    int stopScans = 0;
    QStringList connects;
    QStringList disconnects;
    QStringList subscribeAttempts; // characteristic UUIDs, in order
    QList<Write> writes;
    QSet<QString> connectedDevices;

    FakeBleCentral() { clock_.start(); }
    // Like a real central going away, every operation still waiting fails
    // now, while whoever waits on it still exists.
    ~FakeBleCentral() override
    {
        for (const auto &abandon : std::as_const(abandon_))
            abandon();
    }

    // --- playing the device --------------------------------------------------
    void report(const BleScanResult &result)
    {
        if (scanResultHandler_)
            scanResultHandler_(result);
    }
    void notifyValue(const QString &deviceId, const QString &charUuid, const QByteArray &value)
    {
        if (valueChangeHandler_)
            valueChangeHandler_(deviceId, charUuid, value);
    }
    void finishHeldDisconnects()
    {
        for (const auto &held : std::exchange(heldDisconnects_, {}))
            held->finish();
    }
    void dropConnection(const QString &deviceId)
    {
        connectedDevices.remove(deviceId);
        if (connectionLostHandler_)
            connectionLostHandler_(deviceId);
    }
    void refuseWrite(const QString &deviceId, const QString &reason)
    {
        if (writeRefusedHandler_)
            writeRefusedHandler_(deviceId, reason);
    }

    // --- BleCentral ----------------------------------------------------------
    void setScanResultHandler(ScanResultHandler handler) override { scanResultHandler_ = std::move(handler); }
    QFuture<void> startScan(const BleScanFilter &filter) override
    {
        scans << filter;
        return later(scanError);
    }
    QFuture<void> stopScan() override
    {
        ++stopScans;
        return later();
    }
    QFuture<void> connectDevice(const QString &deviceId) override
    {
        connects << deviceId;
        if (connectHangs)
            return started<void>()->future();
        return later(connectError, 0, [this, deviceId] { connectedDevices.insert(deviceId); });
    }
    QFuture<QList<GattService>> discoverServices(const QString &) override
    {
        auto promise = started<QList<GattService>>();
        if (discoveryHangs)
            return promise->future();
        QTimer::singleShot(0, this, [this, promise] {
            promise->addResult(services);
            promise->finish();
        });
        return promise->future();
    }
    void setValueChangeHandler(ValueChangeHandler handler) override { valueChangeHandler_ = std::move(handler); }
    QFuture<void> subscribe(const QString &, const QString &, const QString &charUuid) override
    {
        subscribeAttempts << charUuid;
        return later(refusingNotify.contains(charUuid) ? std::optional(QStringLiteral("notify refused"))
                                                       : std::nullopt);
    }
    QFuture<void> write(const QString &deviceId, const QString &serviceUuid, const QString &charUuid,
                        const QByteArray &bytes, bool withoutResponse) override
    {
        writes << Write{deviceId, serviceUuid, charUuid, bytes, withoutResponse, clock_.elapsed()};
        return later(writeError, writeDelayMs);
    }
    QFuture<void> disconnectDevice(const QString &deviceId) override
    {
        disconnects << deviceId;
        connectedDevices.remove(deviceId);
        if (!holdDisconnects)
            return later();
        heldDisconnects_ << started<void>();
        return heldDisconnects_.last()->future();
    }
    void setConnectionLostHandler(ConnectionLostHandler handler) override
    {
        connectionLostHandler_ = std::move(handler);
    }
    void setWriteRefusedHandler(WriteRefusedHandler handler) override { writeRefusedHandler_ = std::move(handler); }
    std::optional<int> negotiatedMtu(const QString &) const override { return mtu; }

private:
    template <typename T> std::shared_ptr<QPromise<T>> started()
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        abandon_ << [promise] {
            if (promise->future().isFinished())
                return;
            promise->setException(std::make_exception_ptr(TransportError(QStringLiteral("central gone"))));
            promise->finish();
        };
        return promise;
    }

    QFuture<void> later(const std::optional<QString> &error = std::nullopt, int delayMs = 0,
                        std::function<void()> onSuccess = {})
    {
        auto promise = started<void>();
        QTimer::singleShot(delayMs, this, [promise, error, onSuccess] {
            if (error)
                promise->setException(std::make_exception_ptr(TransportError(*error)));
            else if (onSuccess)
                onSuccess();
            promise->finish();
        });
        return promise->future();
    }

    QElapsedTimer clock_;
    QList<std::function<void()>> abandon_;
    QList<std::shared_ptr<QPromise<void>>> heldDisconnects_;
    ScanResultHandler scanResultHandler_;
    ValueChangeHandler valueChangeHandler_;
    ConnectionLostHandler connectionLostHandler_;
    WriteRefusedHandler writeRefusedHandler_;
};
