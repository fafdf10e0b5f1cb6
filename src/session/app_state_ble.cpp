/*
 * Drives the Bluetooth Low Energy side of a session: it scans for devices, merges what is heard
 * about them into one list, and opens, watches and closes the link to the selected one. Scan data
 * comes in two ways, as results pushed by the central and as advertising events drained on a
 * timer, and both end in mergeDevice. The central's handlers look up the current link by device id
 * and pass values, losses and refused writes to it; the link's signals then update the session.
 * Opens and closes finish asynchronously, so a connect compares its own number with
 * linkGeneration_ before touching state that a newer connect, a disconnect or dispose may have
 * taken over.
 */
#include "session/app_state.h"

#include "ble/qt_ble_central.h"
#include "codec/ad_codec.h"
#include "model/errors.h"
#include "model/futures.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace {

// Limits a scan that nobody stops to 15 seconds; stopBleScan ends it earlier.
constexpr int scanDurationMs = 15000;
// While scanning, buffered advertising events reach the list about four times a second.
constexpr int advPumpPeriodMs = 250;
// The ATT MTU that BLE assumes when none was negotiated; less the 3 header bytes it leaves 20
// bytes for a write.
constexpr int defaultMtu = 23;

// A function, not a constant: the text follows the language chosen at start.
QString unnamed()
{
    // mergeDevice compares against this same text to tell a placeholder from a real name, so
    // nameless devices must get exactly this string.
    return QCoreApplication::translate("AppState", "（未命名）");
}

// The central may pass the raw payloads and the PDU type inside a scan
// result's service data under these keys.
const QString advDataKey = QStringLiteral("0000fff2-0000-1000-8000-00805f9b34fb");
const QString scanRspDataKey = QStringLiteral("0000fff3-0000-1000-8000-00805f9b34fb");
const QString advTypeKey = QStringLiteral("0000fff4-0000-1000-8000-00805f9b34fb");

// Keeps the order of first appearance and drops repeats, including those within `more` itself.
void appendUnique(QStringList &list, const QStringList &more)
{
    for (const QString &item : more) {
        if (!list.contains(item))
            list << item;
    }
}

template <typename K> QMap<K, QByteArray> mergedOnTop(QMap<K, QByteArray> base, const QMap<K, QByteArray> &top)
{
    // On a shared key the value from `top` wins: {1: a, 2: b} with {2: c, 3: d} on top gives {1:
    // a, 2: c, 3: d}.
    base.insert(top);
    return base;
}

// Builds a device from one event by parsing both payloads. For manufacturer and service data the
// scan response wins over the advertisement where both carry a key.
BleDevice deviceFromAdvEvent(const AdvEvent &event)
{
    const ParsedAdv adv = AdCodec::parse(event.adv);
    const ParsedAdv rsp = AdCodec::parse(event.rsp);

    BleDevice device;
    device.id = event.id;
    const QString reported = event.name.trimmed();
    // The first name found wins: the advertisement's, the scan response's, the one reported with
    // the event, then the placeholder.
    device.name = adv.name.value_or(rsp.name.value_or(reported.isEmpty() ? unnamed() : reported));
    device.rssi = event.rssi;
    for (const ParsedAdv *parsed : {&adv, &rsp}) {
        QStringList expanded;
        for (const QString &uuid : parsed->serviceUuids)
            expanded << AdCodec::expandUuid(uuid);
        // The duplicate check runs on expanded UUIDs, so a service named in both packets is listed
        // once.
        appendUnique(device.services, expanded);
    }
    // Matters just for a device first seen through an event: mergeDevice does not carry this flag
    // over to a known entry.
    device.connectable = true;
    device.manufacturerData = mergedOnTop(adv.manufacturerData, rsp.manufacturerData);
    device.serviceData = mergedOnTop(adv.serviceData, rsp.serviceData);
    device.advData = event.adv;
    device.scanRspData = event.rsp;
    // A scan response leaves the type unset, so merging it does not replace the type known from
    // the advertisement.
    if (!event.scanRsp)
        device.advType = event.type;
    return device;
}

// Turns an empty container into "no change" for mergeDevice.
template <typename T> std::optional<T> nonEmpty(const T &value)
{
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

} // namespace

// Connects the timers without creating the central, which keeps its creation lazy.
void AppState::initBle()
{
    connect(&bleScanTimer, &QTimer::timeout, this, [this] {
        if (bleScanning)
            stopBleScan();
    });
    connect(&advPumpTimer, &QTimer::timeout, this, [this] { pumpAdvEvents(); });
}

// Takes ownership and destroys the central held before. The handlers capture the session, which is
// why disposeBle clears them.
void AppState::setBleCentral(std::unique_ptr<BleCentral> central)
{
    bleCentral_ = std::move(central);
    // The central serves the scan and the link alike; what concerns the
    // link's device goes to the link.
    const auto linkOf = [this](const QString &deviceId) {
        // Looked up per event, so a replaced link gets nothing more. The result is null when
        // another kind of link is open or the event belongs to a different device.
        BleLink *ble = bleLink();
        return ble && ble->device().id == deviceId ? ble : nullptr;
    };
    bleCentral_->setValueChangeHandler(
        [linkOf](const QString &deviceId, const QString &characteristicUuid, const QByteArray &value) {
            if (BleLink *ble = linkOf(deviceId))
                ble->onValue(characteristicUuid, value);
        });
    bleCentral_->setConnectionLostHandler([linkOf](const QString &deviceId) {
        if (BleLink *ble = linkOf(deviceId))
            ble->onConnectionLost();
    });
    bleCentral_->setWriteRefusedHandler([linkOf](const QString &deviceId, const QString &reason) {
        if (BleLink *ble = linkOf(deviceId))
            ble->onWriteRefused(reason);
    });
}

BleCentral &AppState::bleCentral()
{
    // Created on first use: a session that never touches BLE never wakes the
    // platform's Bluetooth stack.
    if (!bleCentral_)
        setBleCentral(std::make_unique<QtBleCentral>());
    return *bleCentral_;
}

// --- scanning ---------------------------------------------------------------

QFuture<void> AppState::scanBle()
{
    // A second call acts as a toggle. The flag is set before the start is confirmed, so this also
    // works while the scan is still starting.
    if (bleScanning)
        return stopBleScan();
    bleScanning = true;
    bleDevices = {};
    notifyListeners();

    const auto fail = [this](const QString &reason) {
        bleScanning = false;
        bleCentral().setScanResultHandler({});
        addErr(tr("BLE 扫描失败：") + reason);
        notifyListeners();
    };
    // Blank filter texts set no condition, and the name prefix also needs its switch on.
    BleScanFilter filter;
    if (!settings.ble.serviceFilter.trimmed().isEmpty())
        filter.serviceUuids << settings.ble.serviceFilter.trimmed();
    if (settings.ble.filterName && !settings.ble.namePrefix.trimmed().isEmpty())
        filter.namePrefixes << settings.ble.namePrefix.trimmed();
    if (settings.ble.onlyConnectable)
        filter.connectableOnly = true;

    BleCentral &central = bleCentral();
    // Installed before the scan starts, so that results arriving during the start are not lost.
    central.setScanResultHandler([this](const BleScanResult &result) { onBleScanResult(result); });
    // Shared because a QPromise can be moved but not copied. It finishes after a failed start too,
    // so the future says that the start is settled, not that it worked.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // The session may go before a slow Bluetooth daemon answers.
    whenFinished(central.startScan(filter), this, [this, fail, done](QFuture<void> started) {
        try {
            // The future has already ended; the call is here to rethrow a failure into the catch
            // below.
            started.waitForFinished();
            // Cancelled when the central went first; stopped while starting.
            if (!started.isCanceled() && bleScanning) {
                // Drops events buffered before this scan, before the pump could add them to the
                // fresh list.
                bleAdvSource.clear();
                advPumpTimer.start(advPumpPeriodMs);
                addSys(tr("BLE 开始扫描…"));
                bleScanTimer.start(scanDurationMs);
                notifyListeners();
            }
        } catch (const std::exception &error) {
            fail(QString::fromUtf8(error.what()));
        }
        done->finish();
    });
    return done->future();
}

// Ends the scan after a last drain, so events still buffered are merged before the devices are
// counted. bleScanning stays true until that drain has been handled.
QFuture<void> AppState::stopBleScan()
{
    bleScanTimer.stop();
    advPumpTimer.stop();
    return pumpAdvEvents().then(this, [this] {
        bleAdvSource.clear();
        bleScanning = false;
        // Tests the pointer instead of calling bleCentral(), which would create a central just to
        // stop it.
        if (bleCentral_) {
            bleCentral_->stopScan();
            bleCentral_->setScanResultHandler({});
        }
        const auto withScanResponse = std::count_if(bleDevices.cbegin(), bleDevices.cend(),
                                                    [](const BleDevice &d) { return !d.scanRspData.isEmpty(); });
        addSys(tr("BLE 扫描结束，共 ") + QString::number(bleDevices.size())
               + tr(" 个设备（带扫描响应 ") + QString::number(withScanResponse) + tr(" 个）"));
        notifyListeners();
    });
}

void AppState::onBleScanResult(const BleScanResult &result)
{
    // With dedup on, a known device ignores further results from the central, but the events
    // pumped from bleAdvSource still update it.
    if (settings.ble.dedup && std::any_of(bleDevices.cbegin(), bleDevices.cend(),
                             [&](const BleDevice &d) { return d.id == result.deviceId; }))
        return;

    BleDevice device;
    device.id = result.deviceId;
    const QString cleaned = result.name().value_or(QString());
    device.name = cleaned.isEmpty() ? unnamed() : cleaned;
    device.rssi = result.rssi.value_or(0);
    device.services = result.serviceUuids;
    // A result that does not say counts as connectable.
    device.connectable = result.connectable.value_or(true);
    device.rawName = result.rawName;
    for (const auto &[company, bytes] : result.manufacturerData)
        device.manufacturerData.insert(company, bytes);
    for (auto it = result.serviceData.cbegin(); it != result.serviceData.cend(); ++it) {
        // Lowercased for the comparison with the reserved keys; ordinary entries are stored under
        // their original key.
        const QString key = it.key().toLower();
        if (key == advDataKey)
            device.advData = it.value();
        else if (key == scanRspDataKey)
            device.scanRspData = it.value();
        else if (key == advTypeKey) {
            // The type is the first byte; an empty value leaves it unset, since reading byte 0
            // would be out of range.
            if (!it.value().isEmpty())
                device.advType = static_cast<quint8>(it.value().at(0));
        } else
            device.serviceData.insert(it.key(), it.value());
    }
    mergeDevice(device);
    notifyListeners();
}

// Adds or updates an entry by device id; new ones go last, so the list keeps the order of first
// sighting. It does not notify, which lets pumpAdvEvents merge a batch and announce it once.
void AppState::mergeDevice(const BleDevice &device)
{
    const auto known = std::find_if(bleDevices.begin(), bleDevices.end(),
                                    [&](const BleDevice &d) { return d.id == device.id; });
    if (known == bleDevices.end()) {
        bleDevices.append(device);
        return;
    }
    // Only what this report brings replaces what is known: a scan response
    // never erases the advertising data, a nameless packet keeps the name.
    BleDeviceChanges changes;
    changes.rssi = device.rssi;
    // Without this test a nameless packet would overwrite a known name with the placeholder.
    if (device.name != unnamed())
        changes.name = device.name;
    changes.rawName = device.rawName;
    changes.services = nonEmpty(device.services);
    changes.manufacturerData = nonEmpty(device.manufacturerData);
    changes.serviceData = nonEmpty(device.serviceData);
    changes.advData = nonEmpty(device.advData);
    changes.scanRspData = nonEmpty(device.scanRspData);
    changes.advType = device.advType;
    *known = known->copyWith(changes);
}

QFuture<void> AppState::pumpAdvEvents()
{
    // An empty drain returns without notifying, so idle ticks cause no view refresh.
    return bleAdvSource.drain().then(this, [this](const QList<AdvEvent> &events) {
        if (events.isEmpty())
            return;
        for (const AdvEvent &event : events)
            mergeDevice(deviceFromAdvEvent(event));
        notifyListeners();
    });
}

// --- connection -------------------------------------------------------------

BleLink *AppState::bleLink() const
{
    // Null when no link is open or when the open one is not BLE.
    return qobject_cast<BleLink *>(link_);
}

// connectBleDevice gives the link a function that calls this, so each call reads the settings as
// they are at that moment.
BleLink::Options AppState::bleOptions() const
{
    const Settings::Ble &ble = settings.ble;
    return {ble.writeMode, ble.writeGapMs, ble.mtu, ble.autoReconnect, ble.reconnectSeconds, bleDeadlines};
}

// Selects the device, releases the previous link and opens a new one once that release has ended.
// The returned future ends on success, failure and takeover alike; the outcome is in `connected`
// and `openFailed`.
QFuture<void> AppState::connectBleDevice(const BleDevice &device)
{
    // Repeating the choice does nothing while that device is connected or connecting; after a loss
    // or a failed open it goes on and tries again.
    if (selectedDevice && selectedDevice->id == device.id && (connected || bleConnecting))
        return readyFuture();

    // Whatever was selected before is released first, so that switching
    // devices never leaves a connection behind.
    QFuture<void> released = readyFuture();
    if (BaseLink *old = std::exchange(link_, nullptr)) {
        unbindLink();
        released = old->close();
        // The old link must live until its close ends, so it is deleted from that callback, and
        // deferred because the callback may run inside the link's own code.
        whenFinished(released, old, [old](QFuture<void>) { old->deleteLater(); });
    }
    // If connecting A takes number 5 and B is chosen meanwhile, B takes 6; A's callbacks then find
    // 5 against 6 and merely finish their promise.
    const int generation = ++linkGeneration_;
    openingGeneration_ = generation;
    bleConnecting = true;
    connected = false;
    linkLost = false;
    openFailed = false;
    selectedDevice = device;
    bleServices = {};
    txChar.reset();
    rxChar.reset();
    notifyListeners();

    const Settings::Ble &stored = settings.ble;
    auto *fresh = new BleLink(bleCentral(), device, {stored.lastDevice, stored.txChar, stored.rxChar},
                              [this] { return bleOptions(); }, this);
    // Stored before the open begins, so a disconnect or another connect during the wait finds this
    // link and closes it.
    link_ = fresh;
    bindBleLink(fresh);
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // Becomes null when the link is deleted, where a plain pointer captured by the callbacks would
    // dangle.
    const QPointer<BleLink> opening(fresh);
    // Waits for the end of the old close, whether or not it succeeded.
    whenFinished(released, this, [this, opening, generation, done](QFuture<void>) {
        // A newer connect, a close or the end of the session took over; it
        // has closed this link.
        if (disposed_ || generation != linkGeneration_ || !opening) {
            done->finish();
            return;
        }
        whenFinished(opening->open(), this, [this, opening, generation, done](QFuture<void> opened) {
            // Checked again because the session may have moved on while the device was being
            // opened.
            if (!disposed_ && generation == linkGeneration_ && opening) {
                try {
                    opened.waitForFinished();
                    onBleConnected(opening);
                } catch (...) {
                    onBleConnectFailed(errorText(std::current_exception()));
                }
            }
            done->finish();
        });
    });
    return done->future();
}

// Adds the BLE signals to what bindLink connects. The lambdas may hold the raw pointer because Qt
// drops these connections when the link is destroyed.
void AppState::bindBleLink(BleLink *ble)
{
    bindLink(ble);
    bleDropSubscription_ = connect(ble, &BleLink::dropped, this, [this, ble] { onBleDropped(ble); });
    bleRetrySubscription_ = connect(ble, &BleLink::retryFailed, this, &AppState::onBleRetryFailed);
    bleReconnectSubscription_ = connect(ble, &BleLink::reconnected, this, [this, ble](int attempts, int failures) {
        onBleConnected(ble);
        // Success is logged if an earlier try failed: attempts 3 with failures 2 adds the line,
        // failures 0 does not. The extra notification below announces it, since onBleConnected has
        // already sent its own.
        if (failures > 0)
            addSys(tr("BLE 自动重连成功：第 %1 次尝试").arg(attempts));
        notifyListeners();
    });
    bleRefusalSubscription_ = connect(ble, &BleLink::writeRefused, this, [this](const QString &reason) {
        addErr(tr("发送失败：") + reason);
        notifyListeners();
    });
}

// Serves the first open and automatic reconnects alike, so services, characteristics and MTU are
// taken from the link afresh.
void AppState::onBleConnected(BleLink *ble)
{
    openingGeneration_ = -1;
    connected = true;
    bleConnecting = false;
    linkLost = false;
    bleServices = ble->services();
    txChar = ble->txChar();
    rxChar = ble->rxChar();
    // A size the user picked stands; otherwise the platform's negotiated one.
    if (!settings.ble.mtuManual)
        settings.ble.mtu = ble->negotiatedMtu().value_or(defaultMtu);
    status = tr("已连接");
    const BleDevice &device = ble->device();
    // Assigned directly, without the touch() that lockTx and lockRx make for a choice by the user.
    settings.ble.lastDevice = device.id;
    settings.ble.txChar = txChar ? txChar->uuid : QString();
    settings.ble.rxChar = rxChar ? rxChar->uuid : QString();
    // Closed before the lines below are added, so with logging to a file on, they open the new
    // channel's file instead of ending the previous one.
    logFile.close();
    if (!rxChar)
        addSys(tr("该设备没有可订阅的通知特征，只能发送"));
    addSys(tr("BLE 已连接 ") + device.name + tr("（") + device.id + tr("），服务 ")
           + QString::number(bleServices.size()) + tr(" 个"));
    notifyListeners();
}

// The device stays selected, so that the next toggle retries it.
void AppState::onBleConnectFailed(const QString &reason)
{
    openingGeneration_ = -1;
    // The link released the device when its open failed.
    if (BaseLink *failed = std::exchange(link_, nullptr)) {
        // Taken out of link_ and unbound before deletion, so the next connect starts without an
        // old link.
        unbindLink();
        failed->deleteLater();
    }
    bleConnecting = false;
    connected = false;
    openFailed = true;
    status = tr("连接失败");
    addErr(tr("BLE 连接失败：") + reason);
    notifyListeners();
}

// Keeps link_ and the selected device, since the link may reconnect by itself and report through
// onBleConnected.
void AppState::onBleDropped(BleLink *ble)
{
    // Ignores a drop when the session is not connected, so one loss is logged once.
    if (!connected)
        return;
    connected = false;
    linkLost = true;
    bleServices = {};
    status = tr("连接已断开");
    addSys(tr("BLE 连接已断开 ") + ble->device().name);
    notifyListeners();
}

// Logs the first failure of a series and the final one. If four failures continue and the fifth
// gives up, the first and fifth add a line while the others just refresh the status.
void AppState::onBleRetryFailed(const QString &reason, bool first, bool continuing)
{
    status = tr("连接失败");
    // A series of failed retries shares one line: the first failure says
    // why, the outcome says how many it took.
    if (!continuing)
        addErr(tr("BLE 连接失败：") + reason);
    else if (first)
        addErr(tr("BLE 自动重连失败：") + reason + tr("，继续重试"));
    notifyListeners();
}

bool AppState::reconnecting() const
{
    // Serial and TCP retries run in reconnect_, BLE retries inside the link, so both have to be
    // asked.
    const BleLink *ble = bleLink();
    return reconnect_.active() || (ble && ble->retrying());
}

void AppState::disconnectBle()
{
    // Read first, because disconnectBleQuiet clears the selection.
    const QString name = selectedDevice ? selectedDevice->name : QString();
    disconnectBleQuiet();
    addSys(tr("BLE 已断开 ") + name);
    // After the farewell line, so that the line still lands in the file of the channel being
    // closed.
    logFile.close();
    connected = false;
    linkLost = false;
    openFailed = false;
    status = tr("未连接");
    notifyListeners();
}

// Releases the device and clears its state without notifying or setting `status`, which is left to
// the caller. The future ends with the link's close, or is ready at once when there was no link.
QFuture<void> AppState::disconnectBleQuiet()
{
    // A connect still under way ends without touching the session.
    ++linkGeneration_;
    openingGeneration_ = -1;
    // Must come before link_ is emptied, as the retry count lives in the link. No line is added
    // when no retry has failed yet.
    if (const BleLink *ble = bleLink(); ble && ble->retrying() && ble->retryFailures() > 0)
        addErr(tr("BLE 自动重连已停止：") + QString::number(ble->retryFailures()) + tr(" 次尝试均失败"));
    bleConnecting = false;
    selectedDevice.reset();
    bleServices.clear();
    txChar.reset();
    rxChar.reset();
    connected = false;
    BaseLink *old = std::exchange(link_, nullptr);
    if (!old)
        return readyFuture();
    unbindLink();
    QFuture<void> closed = old->close();
    whenFinished(closed, old, [old](QFuture<void>) { old->deleteLater(); });
    return closed;
}

// Nothing of the BLE session runs on after this: no scan, no callback into
// the session. The link itself goes with the session's other link.
void AppState::disposeBle()
{
    // Reset even when no central exists, since the return below skips the rest.
    bleConnecting = false;
    if (!bleCentral_)
        return;
    bleCentral_->setScanResultHandler({});
    bleCentral_->setValueChangeHandler({});
    bleCentral_->setConnectionLostHandler({});
    bleCentral_->setWriteRefusedHandler({});
    // Clearing the flag also stops a start still under way from launching the scan timers when it
    // completes.
    if (std::exchange(bleScanning, false))
        bleCentral_->stopScan();
}

// Sets the characteristic that sends use, or releases it when given none. The open link and the
// stored setting change with it, and an empty UUID stands for no choice.
void AppState::lockTx(const std::optional<BleChar> &characteristic)
{
    txChar = characteristic;
    if (BleLink *ble = bleLink())
        ble->lockTx(characteristic);
    settings.ble.txChar = characteristic ? characteristic->uuid : QString();
    addSys(characteristic ? tr("发送通道锁定：") + characteristic->name + u' ' + characteristic->shortUuid()
                          : tr("已取消发送通道锁定"));
    // A stored setting changed, so this calls touch() rather than just notifyListeners().
    touch();
}

// The receiving counterpart of lockTx; without an open BLE link it still updates the session and
// its settings.
void AppState::lockRx(const std::optional<BleChar> &characteristic)
{
    rxChar = characteristic;
    if (BleLink *ble = bleLink())
        ble->lockRx(characteristic);
    settings.ble.rxChar = characteristic ? characteristic->uuid : QString();
    addSys(characteristic ? tr("接收通道锁定：") + characteristic->name + u' ' + characteristic->shortUuid()
                          : tr("已取消接收通道锁定"));
    touch();
}
