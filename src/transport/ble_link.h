#pragma once

#include "ble/ble_central.h"
#include "model/enums.h"
#include "model/records.h"
#include "transport/base_link.h"

#include <QPromise>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The connection to one BLE device as a link: connect, find the services,
// choose the characteristics to send and receive on, turn notifications on,
// send through one queue, and connect again after a drop. The central is
// shared with the scan and outlives the link; the session hands it the
// central's callbacks that concern this link's device.
class BleLink : public BaseLink {
    Q_OBJECT
public:
    // How long a connect, a service discovery and one acknowledged write (a
    // chunk, or turning notifications on) may take before the link gives up.
    struct Deadlines {
        int connectMs = 20000;
        int discoveryMs = 20000;
        int writeMs = 5000;
    };
    // Read at each use, so that a change applies from the next step on.
    struct Options {
        BleWriteMode writeMode = BleWriteMode::automatic;
        int writeGapMs = 0;
        double mtu = 23;
        bool autoReconnect = false;
        int reconnectSeconds = 3;
        Deadlines deadlines;
    };
    // Characteristics chosen earlier; they are locked again when the device
    // they were chosen on offers them.
    struct Locks {
        QString deviceId;
        QString txChar;
        QString rxChar;
    };
    // Retries after a drop wait reconnectSeconds, then twice as long each
    // time, up to this.
    static constexpr int maxReconnectDelayMs = 60000;

    BleLink(BleCentral &central, BleDevice device, Locks stored, std::function<Options()> options,
            QObject *parent = nullptr);
    ~BleLink() override;

    // Connects, discovers, picks and subscribes; fails with the reason.
    QFuture<void> open() override;
    // Queued behind earlier sends and cut into chunks of the MTU.
    QFuture<void> write(const QByteArray &bytes) override;
    QFuture<void> close() override;
    QString label() const override { return device_.name; }
    // The sends not yet finished, the one under way counted whole.
    qint64 bytesPending() const override;

    const BleDevice &device() const { return device_; }
    const QList<BleService> &services() const { return services_; }
    const std::optional<BleChar> &txChar() const { return txChar_; }
    const std::optional<BleChar> &rxChar() const { return rxChar_; }
    void lockTx(const std::optional<BleChar> &characteristic);
    // Changes which notifications pass; subscribes to nothing new.
    void lockRx(const std::optional<BleChar> &characteristic);
    qsizetype chunkSize() const;
    // The payload of one write for an MTU, within what a device negotiated.
    static qsizetype chunkSizeFor(double mtu, std::optional<int> negotiated);
    std::optional<int> negotiatedMtu() const { return central_.negotiatedMtu(device_.id); }

    // The device dropped and the link is connecting again.
    bool retrying() const { return retrying_; }
    // Failed attempts of the running retry series.
    int retryFailures() const { return retryFailures_; }
    QTimer &reconnectTimer() { return reconnectTimer_; }

    // The central's callbacks for this device.
    void onValue(const QString &characteristicUuid, const QByteArray &value);
    void onConnectionLost();
    void onWriteRefused(const QString &reason);

Q_SIGNALS:
    // The open connection ended; when autoReconnect is on, retries follow.
    void dropped();
    // A retry connected again after `attempts` tries, `failures` of them failed.
    void reconnected(int attempts, int failures);
    // A retry failed; `first` for the first failure of a series, `continuing`
    // while more retries follow.
    void retryFailed(const QString &reason, bool first, bool continuing);
    // A write taken without waiting for the device was refused afterwards.
    void writeRefused(const QString &reason);

private:
    enum class Phase { idle, connecting, connected, waiting, closed };
    // One send; its chunk plan is fixed when its turn comes.
    struct Job {
        QByteArray bytes;
        quint64 serial = 0;
        std::shared_ptr<QPromise<void>> done;
        QString serviceUuid;
        QString charUuid;
        bool withoutResponse = false;
        qsizetype chunkSize = 0;
    };

    // One try at connecting; a drop meanwhile fails it at once.
    QFuture<void> connectOnce();
    void settleAttempt(const std::optional<QString> &failure = std::nullopt);
    void discover(int attempt);
    // Turns notifications on for the first candidate that takes them; the
    // attempt succeeds with none.
    void subscribeFirst(const QList<BleChar> &candidates, qsizetype index, int attempt);
    void lockStored();
    void onConnected();
    void scheduleRetry();
    void retry();
    void startJob();
    void writeChunk(qsizetype offset);
    void failChunk(const std::exception_ptr &failure);
    void finishJob(std::exception_ptr failure = nullptr);
    // Ends the connection's sends: the one under way fails with `reason`
    // (when given), those behind it are cancelled untried.
    void dropJobs(const std::optional<QString> &reason);
    // Lets the connection go and connects again at once, so that whatever
    // the platform still holds for the device is dropped with it.
    void reset();
    bool stale(int attempt) const { return attempt != attempt_ || phase_ == Phase::closed; }
    std::exception_ptr timeout(const QString &what, int ms) const;

    BleCentral &central_;
    const BleDevice device_;
    Locks stored_;
    const std::function<Options()> options_;
    Phase phase_ = Phase::idle;
    // Each connect or close starts a new attempt; steps of an older one stop.
    int attempt_ = 0;
    std::shared_ptr<QPromise<void>> attemptDone_;
    QList<BleService> services_;
    std::optional<BleChar> txChar_;
    std::optional<BleChar> rxChar_;
    QTimer reconnectTimer_;
    bool retrying_ = false;
    int retryFailures_ = 0;
    int retryAttempts_ = 0;
    std::deque<Job> jobs_;
    // Counts sends, so that a late answer for one that ended is ignored.
    quint64 jobSerial_ = 0;
};
