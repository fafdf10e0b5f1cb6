/*
 * Takes one BLE device from connecting through discovery and subscription to sending chunk by
 * chunk from a queue. open() and retry() both run connectOnce(), whose steps carry an attempt
 * number and stop once attempt_ has moved on or the link is closed; settleAttempt() ends the try.
 * phase_ gates the rest: chunks go out and values come in only while it is connected. write()
 * queues a job, startJob() fixes its plan, writeChunk() walks through it by way of the event loop,
 * and finishJob() starts the next one. A drop ends the queued jobs, and scheduleRetry() leads back
 * to connecting when autoReconnect is on.
 */
#include "transport/ble_link.h"

#include "ble/gatt_catalog.h"
#include "model/deadline.h"
#include "model/errors.h"
#include "model/futures.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Bounds for the payload of one write: 20 bytes are what the default ATT MTU of 23 leaves after
// the 3 header bytes, and 512 is the longest attribute value ATT allows.
constexpr qsizetype minChunk = 20;
constexpr qsizetype maxChunk = 512;
constexpr qsizetype attHeaderBytes = 3;

// An acknowledged write whose confirmation did not come in time.
class WriteTimedOut : public TransportError {
public:
    using TransportError::TransportError;
};

QString textOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// How a step of the central ended: null when it succeeded. The central's
// futures are cancelled only when their operation can no longer end, which
// for this link means the device is gone.
template <typename T> std::exception_ptr failureOf(QFuture<T> future)
{
    // Waiting on the future rethrows an exception stored in it. The callers pass futures that have
    // already finished, so this does not block the event loop.
    try {
        future.waitForFinished();
    } catch (...) {
        return std::current_exception();
    }
    // A cancelled future without an exception returns normally from the wait, so it has to be told
    // apart from success here.
    if (future.isCanceled())
        return std::make_exception_ptr(DeviceGoneError(QCoreApplication::translate("BleLink", "设备已断开连接")));
    return nullptr;
}

// Needs a failure that is not null, since rethrowing a null pointer is undefined.
bool isDeviceGone(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DeviceGoneError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

BleLink::BleLink(BleCentral &central, BleDevice device, Locks stored, std::function<Options()> options,
                 QObject *parent)
    : BaseLink(parent), central_(central), device_(std::move(device)), stored_(std::move(stored)),
      options_(std::move(options))
{
    reconnectTimer_.setSingleShot(true);
    connect(&reconnectTimer_, &QTimer::timeout, this, &BleLink::retry);
}

BleLink::~BleLink()
{
    // Ends the promises of the queued sends, so nobody is left waiting on a future that can no
    // longer finish.
    dropJobs(std::nullopt);
}

QFuture<void> BleLink::open()
{
    auto result = std::make_shared<QPromise<void>>();
    result->start();
    whenFinished(connectOnce(), this, [this, result](QFuture<void> attempt) {
        try {
            attempt.waitForFinished();
            onConnected();
        } catch (...) {
            // After close() the phase must stay closed, and close() has already asked for the
            // disconnect. Otherwise a half-built connection, such as one whose discovery timed
            // out, is released here.
            if (phase_ != Phase::closed) {
                phase_ = Phase::idle;
                central_.disconnectDevice(device_.id);
            }
            result->setException(std::current_exception());
        }
        result->finish();
    });
    return result->future();
}

QFuture<void> BleLink::connectOnce()
{
    // Taking a new number makes callbacks of the previous attempt stale, so they cannot touch the
    // characteristics cleared below.
    const int attempt = ++attempt_;
    phase_ = Phase::connecting;
    services_.clear();
    txChar_.reset();
    rxChar_.reset();
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // Kept as a member so that onConnectionLost() and close() can end the attempt without waiting
    // for the step under way.
    attemptDone_ = done;

    const QString id = device_.id;
    const int connectMs = options_().deadlines.connectMs;
    whenFinished(withDeadline(central_.connectDevice(id), this, connectMs, timeout(tr("连接"), connectMs)), this,
                 [this, id, attempt](QFuture<void> connected) {
                     const std::exception_ptr failure = failureOf(connected);
                     if (stale(attempt)) {
                         // Closed while connecting: a connect that ends after
                         // the close must not leave the device connected.
                         if (!failure && phase_ == Phase::closed)
                             central_.disconnectDevice(id);
                         return;
                     }
                     if (failure)
                         settleAttempt(errorText(failure));
                     else
                         discover(attempt);
                 });
    return done->future();
}

void BleLink::discover(int attempt)
{
    const int discoveryMs = options_().deadlines.discoveryMs;
    whenFinished(withDeadline(central_.discoverServices(device_.id), this, discoveryMs,
                              timeout(tr("读取服务"), discoveryMs)),
                 this, [this, attempt](QFuture<QList<GattService>> found) {
                     if (stale(attempt))
                         return;
                     if (const std::exception_ptr failure = failureOf(found)) {
                         // The platform may fail the listing before it reports the
                         // drop that caused it: either way the device went away
                         // while the connection was being set up.
                         settleAttempt(isDeviceGone(failure) ? tr("设备在建立连接的过程中断开") : errorText(failure));
                         return;
                     }
                     for (const GattService &service : found.result())
                         services_ << GattCatalog::mapBleService(service);
                     // Has to come before the automatic pick, which would otherwise fill the
                     // places the stored choices are meant for.
                     lockStored();
                     GattCatalog::pickBleChannels(services_, txChar_, rxChar_);
                     // The picked receive characteristic is tried first, then every other one that
                     // can notify. With A, B and C notifying and B picked, the order is B, A, C;
                     // with none picked it is A, B, C.
                     QList<BleChar> candidates;
                     if (rxChar_)
                         candidates << *rxChar_;
                     for (const BleService &service : std::as_const(services_)) {
                         for (const BleChar &characteristic : service.chars) {
                             if (characteristic.canNotify() && characteristic != rxChar_)
                                 candidates << characteristic;
                         }
                     }
                     subscribeFirst(candidates, 0, attempt);
                 });
}

void BleLink::settleAttempt(const std::optional<QString> &failure)
{
    // Taking the promise out makes this work once per attempt: a step that reports after a drop or
    // a close finds null and returns.
    auto done = std::exchange(attemptDone_, nullptr);
    if (!done)
        return;
    if (failure)
        done->setException(std::make_exception_ptr(TransportError(*failure)));
    done->finish();
}

// Stored characteristics that exist on the device they were chosen on are
// locked before the automatic pick fills the rest.
void BleLink::lockStored()
{
    // UUIDs chosen on another device say nothing about this one, so they are left alone.
    if (stored_.deviceId.isEmpty() || stored_.deviceId != device_.id)
        return;
    for (const BleService &service : std::as_const(services_)) {
        for (const BleChar &characteristic : service.chars) {
            if (!txChar_ && characteristic.uuid.compare(stored_.txChar, Qt::CaseInsensitive) == 0)
                txChar_ = characteristic;
            if (!rxChar_ && characteristic.uuid.compare(stored_.rxChar, Qt::CaseInsensitive) == 0)
                rxChar_ = characteristic;
        }
    }
}

void BleLink::subscribeFirst(const QList<BleChar> &candidates, qsizetype index, int attempt)
{
    // No candidate accepted, or there was none. The link still counts as connected and can send;
    // with rxChar_ empty, onValue() lets every value through.
    if (index >= candidates.size()) {
        rxChar_.reset();
        settleAttempt();
        return;
    }
    const BleChar candidate = candidates.at(index);
    const int writeMs = options_().deadlines.writeMs;
    // Turning notifications on is an acknowledged write of its own.
    whenFinished(withDeadline(central_.subscribe(device_.id, GattCatalog::serviceUuidOf(services_, candidate),
                                                 candidate.uuid),
                              this, writeMs, timeout(tr("开启通知"), writeMs)),
                 this, [this, candidates, index, attempt, candidate](QFuture<void> subscribed) {
                     if (stale(attempt))
                         return;
                     // Any failure, a timeout included, moves on to the next candidate. If the
                     // device has dropped, onConnectionLost() has raised attempt_ and the stale
                     // check above ends the chain.
                     if (failureOf(subscribed)) {
                         subscribeFirst(candidates, index + 1, attempt);
                         return;
                     }
                     // May differ from the characteristic that was picked or stored: the one that
                     // took the subscription wins, and onConnected() stores it for later
                     // reconnects.
                     rxChar_ = candidate;
                     settleAttempt();
                 });
}

void BleLink::onConnected()
{
    phase_ = Phase::connected;
    // Remembers what is in use now, so that lockStored() chooses the same characteristics after a
    // drop.
    stored_ = {device_.id, txChar_ ? txChar_->uuid : QString(), rxChar_ ? rxChar_->uuid : QString()};
    // The first connection made by open() stops here; only a retry series announces reconnected().
    if (!std::exchange(retrying_, false))
        return;
    // The counters are taken now and carried by value, because the signal goes out later, when a
    // new series may already be counting.
    const int attempts = std::exchange(retryAttempts_, 0);
    const int failures = std::exchange(retryFailures_, 0);
    QMetaObject::invokeMethod(
        this, [this, attempts, failures] {
            if (phase_ != Phase::closed)
                Q_EMIT reconnected(attempts, failures);
        },
        Qt::QueuedConnection);
}

void BleLink::onConnectionLost()
{
    if (phase_ == Phase::connecting) {
        // Dropped while discovering or subscribing: this attempt has failed,
        // whatever its steps still under way report later.
        ++attempt_;
        // The phase stays connecting until the handler in open() or retry() sees the failed future
        // and sets the next one.
        settleAttempt(tr("设备在建立连接的过程中断开"));
        return;
    }
    if (phase_ != Phase::connected)
        return;
    // Set before the jobs are ended, so a send queued in answer to the failure is refused by
    // startJob() instead of going to a device that has left.
    phase_ = Phase::waiting;
    dropJobs(tr("设备已断开连接"));
    if (options_().autoReconnect) {
        retrying_ = true;
        retryFailures_ = 0;
        retryAttempts_ = 0;
        scheduleRetry();
    }
    QMetaObject::invokeMethod(
        this, [this] {
            if (phase_ != Phase::closed)
                Q_EMIT dropped();
        },
        Qt::QueuedConnection);
}

void BleLink::scheduleRetry()
{
    const Options options = options_();
    // With 3 seconds the waits are 3000, 6000, 12000, 24000 and 48000 ms, then 60000 each time. A
    // setting of 90 seconds lifts the cap to 90000, so every wait is 90000 ms. Zero or negative
    // settings count as one second.
    const qint64 base = std::max(1, options.reconnectSeconds) * qint64(1000);
    const qint64 cap = std::max<qint64>(base, maxReconnectDelayMs);
    ++retryAttempts_;
    // The shift stops growing at 16, which keeps the 64-bit product from overflowing in a long
    // series.
    reconnectTimer_.start(int(std::min(base << std::min(retryFailures_, 16), cap)));
}

void BleLink::retry()
{
    // Both the timer and the disconnect in reset() lead here, and either may arrive after a close.
    if (phase_ != Phase::waiting)
        return;
    whenFinished(connectOnce(), this, [this](QFuture<void> attempt) {
        if (phase_ == Phase::closed)
            return;
        try {
            attempt.waitForFinished();
            onConnected();
            return;
        } catch (const std::exception &error) {
            // Back to waiting first, since retry() does nothing in another phase and the next one
            // would be lost.
            phase_ = Phase::waiting;
            central_.disconnectDevice(device_.id);
            // Counted before scheduleRetry() reads it, so with 3 seconds the wait after the first
            // failure is already 6.
            const bool first = retryFailures_++ == 0;
            // Read afresh, so switching autoReconnect off during a series ends it at the next
            // failure.
            const bool continuing = options_().autoReconnect;
            retrying_ = continuing;
            if (continuing)
                scheduleRetry();
            const QString reason = textOf(error);
            QMetaObject::invokeMethod(
                this, [this, reason, first, continuing] {
                    if (phase_ != Phase::closed)
                        Q_EMIT retryFailed(reason, first, continuing);
                },
                Qt::QueuedConnection);
        }
    });
}

void BleLink::reset()
{
    // Set before disconnecting, so a drop reported for this disconnect is ignored by
    // onConnectionLost() and does not start a second series.
    phase_ = Phase::waiting;
    ++attempt_;
    retrying_ = true;
    retryFailures_ = 0;
    // retry() is called directly here, without scheduleRetry() to count it. A first try that
    // succeeds thus reports 1 attempt and 0 failures. This try happens even with autoReconnect
    // off; only further ones depend on it.
    retryAttempts_ = 1;
    whenFinished(central_.disconnectDevice(device_.id), this, [this](QFuture<void>) { retry(); });
    QMetaObject::invokeMethod(
        this, [this] {
            if (phase_ != Phase::closed)
                Q_EMIT dropped();
        },
        Qt::QueuedConnection);
}

QFuture<void> BleLink::close()
{
    if (phase_ == Phase::closed)
        return readyFuture();
    // Comes first, because the callbacks set off below check for it: stale() holds from here on,
    // and open() leaves the phase alone when its attempt fails.
    phase_ = Phase::closed;
    ++attempt_;
    reconnectTimer_.stop();
    retrying_ = false;
    // An open() still under way fails now rather than waiting for its step to end.
    settleAttempt(tr("连接已取消"));
    // Without a reason even the send under way is cancelled rather than failed.
    dropJobs(std::nullopt);
    disposeControllers();
    auto released = std::make_shared<QPromise<void>>();
    released->start();
    // Whatever the disconnect reports, the link is let go.
    whenFinished(central_.disconnectDevice(device_.id), this, [released](QFuture<void>) { released->finish(); });
    return released->future();
}

void BleLink::lockTx(const std::optional<BleChar> &characteristic)
{
    // A send under way keeps the characteristic it started with; the change applies from the next
    // job. With none locked, queued sends fail as their turn comes.
    txChar_ = characteristic;
    stored_.txChar = characteristic ? characteristic->uuid : QString();
}

void BleLink::lockRx(const std::optional<BleChar> &characteristic)
{
    rxChar_ = characteristic;
    stored_.rxChar = characteristic ? characteristic->uuid : QString();
}

void BleLink::onValue(const QString &characteristicUuid, const QByteArray &value)
{
    // With no receive characteristic locked, values from every characteristic pass.
    if (phase_ == Phase::connected && (!rxChar_ || characteristicUuid == rxChar_->uuid))
        emitData(value);
}

void BleLink::onWriteRefused(const QString &reason)
{
    if (phase_ != Phase::connected)
        return;
    QMetaObject::invokeMethod(
        this, [this, reason] {
            if (phase_ != Phase::closed)
                Q_EMIT writeRefused(reason);
        },
        Qt::QueuedConnection);
}

std::exception_ptr BleLink::timeout(const QString &what, int ms) const
{
    // Rounds up to whole seconds: 5000 ms reads as 5, 1500 as 2, and 1 as 1 rather than 0.
    return std::make_exception_ptr(
        TransportError(what + tr("超时（") + QString::number((ms + 999) / 1000) + tr(" 秒）")));
}

// --- sending ----------------------------------------------------------------

// Sends run one after another, so the chunks of two sends never interleave.
QFuture<void> BleLink::write(const QByteArray &bytes)
{
    Job &job = jobs_.emplace_back();
    job.bytes = bytes;
    job.serial = ++jobSerial_;
    job.done = std::make_shared<QPromise<void>>();
    job.done->start();
    // Taken before startJob(), which may finish and remove the job at once, leaving the reference
    // dangling.
    QFuture<void> done = job.done->future();
    // A longer queue means an earlier send is under way, and finishJob() will get to this one.
    if (jobs_.size() == 1)
        startJob();
    return done;
}

void BleLink::startJob()
{
    if (jobs_.empty())
        return;
    Job &job = jobs_.front();
    // finishJob() calls startJob() again, so without a connection or a send characteristic each
    // waiting job fails in turn until the queue is empty.
    if (phase_ != Phase::connected || !txChar_) {
        finishJob(std::make_exception_ptr(MessageError(tr("BLE 未连接或未锁定发送通道"))));
        return;
    }
    const Options options = options_();
    // Size, mode and characteristic are fixed for the whole job, so a setting changed midway
    // cannot alter how the rest of these bytes is cut or sent.
    job.chunkSize = chunkSize();
    // `automatic`: a characteristic that offers acknowledged writes gets them.
    job.withoutResponse = options.writeMode == BleWriteMode::withoutResponse
                          || (options.writeMode == BleWriteMode::automatic && !txChar_->props.testFlag(BleProp::write));
    job.serviceUuid = GattCatalog::serviceUuidOf(services_, *txChar_);
    job.charUuid = txChar_->uuid;
    if (job.bytes.isEmpty())
        finishJob();
    else
        writeChunk(0);
}

void BleLink::writeChunk(qsizetype offset)
{
    const Job &job = jobs_.front();
    const quint64 serial = job.serial;
    // For 50 bytes in chunks of 20, the calls cover 0 to 20, 20 to 40 and 40 to 50; the last is
    // known by its end matching the size.
    const qsizetype next = std::min(offset + job.chunkSize, job.bytes.size());
    const bool last = next == job.bytes.size();
    // Answers for a send that has ended meanwhile (a drop, a close) are ignored.
    const auto current = [this, serial] {
        return phase_ == Phase::connected && !jobs_.empty() && jobs_.front().serial == serial;
    };
    QFuture<void> written = central_.write(device_.id, job.serviceUuid, job.charUuid,
                                           job.bytes.mid(offset, next - offset), job.withoutResponse);
    // A confirmation that never comes must not hold the queue for good.
    if (!job.withoutResponse) {
        // Fails with WriteTimedOut instead of the plain error of timeout(), because failChunk()
        // drops the connection for this type alone.
        const int writeMs = options_().deadlines.writeMs;
        written = withDeadline(written, this, writeMs,
                               std::make_exception_ptr(WriteTimedOut(tr("写入确认超时（")
                                                                     + QString::number((writeMs + 999) / 1000)
                                                                     + tr(" 秒）"))));
    }
    whenFinished(written, this, [this, current, next, last](QFuture<void> outcome) {
        if (!current())
            return;
        if (const std::exception_ptr failure = failureOf(outcome)) {
            failChunk(failure);
            return;
        }
        // The gap follows every chunk, the last one included. Even without a
        // gap the next chunk waits for the event loop, so a long send never
        // nests calls.
        QTimer::singleShot(std::max(0, options_().writeGapMs), this, [this, current, next, last] {
            // Checked again after the gap, during which the connection may have dropped or the
            // link closed.
            if (!current())
                return;
            if (last)
                finishJob();
            else
                writeChunk(next);
        });
    });
}

void BleLink::failChunk(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const WriteTimedOut &error) {
        // The platform keeps the unconfirmed write queued and may still
        // deliver it: the connection goes, and everything it holds with it,
        // before the send is called failed.
        dropJobs(textOf(error) + tr("，已断开连接以丢弃未完成的写入，正在重新连接"));
        reset();
    } catch (...) {
        // An ordinary refusal costs only this send: the connection stays and finishJob() goes on
        // to the next.
        finishJob(std::make_exception_ptr(TransportError(errorText(failure))));
    }
}

void BleLink::finishJob(std::exception_ptr failure)
{
    // Removed before its promise finishes, so a waiter that then asks for bytesPending() no longer
    // finds this send counted. The queue must not be empty here.
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // The send's own future carries the failure to whoever waits for it.
    if (failure)
        job.done->setException(failure);
    job.done->finish();
    emitBacklogReduced();
    startJob();
}

qint64 BleLink::bytesPending() const
{
    qint64 pending = 0;
    for (const Job &job : jobs_)
        pending += job.bytes.size();
    return pending;
}

void BleLink::dropJobs(const std::optional<QString> &reason)
{
    // Emptied before any promise ends, so late chunk answers fail the check in writeChunk():
    // either the queue is empty or a newer serial is in front.
    auto ended = std::exchange(jobs_, {});
    for (std::size_t i = 0; i < ended.size(); ++i) {
        Job &job = ended[i];
        // Only the front job can have sent anything. Cancelling the others lets their waiters tell
        // a send that was never tried from one that broke off.
        if (i == 0 && reason)
            job.done->setException(std::make_exception_ptr(TransportError(*reason)));
        else
            job.done->future().cancel();
        job.done->finish();
    }
    emitBacklogReduced();
}

qsizetype BleLink::chunkSize() const
{
    return chunkSizeFor(options_().mtu, negotiatedMtu());
}

qsizetype BleLink::chunkSizeFor(double mtu, std::optional<int> negotiated)
{
    // The usable payload of one ATT write is MTU - 3, and the device takes no
    // more than the MTU it negotiated, whatever size was picked here.
    const double effectiveMtu = negotiated ? std::fmin(mtu, *negotiated) : mtu;
    // Bounded before rounding, so a huge setting cannot overflow lround(). An MTU of 23 gives 20
    // bytes, 247 with 185 negotiated gives 182, and 1000 with nothing negotiated is held to 515
    // and gives 512.
    const double boundedMtu = std::fmin(std::fmax(effectiveMtu, 0.0), double(maxChunk + attHeaderBytes));
    return std::clamp<qsizetype>(std::lround(boundedMtu) - attHeaderBytes, minChunk, maxChunk);
}
