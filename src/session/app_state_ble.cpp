#include "session/app_state.h"

#include "ble/qt_ble_central.h"
#include "codec/ad_codec.h"
#include "model/deadline.h"
#include "model/errors.h"
#include "model/futures.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace {

constexpr int scanDurationMs = 15000;
constexpr int advPumpPeriodMs = 250;
constexpr int defaultMtu = 23;

// A function, not a constant: the text follows the language chosen at start.
QString unnamed()
{
    return QCoreApplication::translate("AppState", "（未命名）");
}

// The central may pass the raw payloads and the PDU type inside a scan
// result's service data under these keys.
const QString advDataKey = QStringLiteral("0000fff2-0000-1000-8000-00805f9b34fb");
const QString scanRspDataKey = QStringLiteral("0000fff3-0000-1000-8000-00805f9b34fb");
const QString advTypeKey = QStringLiteral("0000fff4-0000-1000-8000-00805f9b34fb");

// Raised inside a connect attempt that a newer connect or a disconnect replaced.
struct Superseded : std::exception {};

void appendUnique(QStringList &list, const QStringList &more)
{
    for (const QString &item : more) {
        if (!list.contains(item))
            list << item;
    }
}

template <typename K> QMap<K, QByteArray> mergedOnTop(QMap<K, QByteArray> base, const QMap<K, QByteArray> &top)
{
    base.insert(top);
    return base;
}

BleDevice deviceFromAdvEvent(const AdvEvent &event)
{
    const ParsedAdv adv = AdCodec::parse(event.adv);
    const ParsedAdv rsp = AdCodec::parse(event.rsp);

    BleDevice device;
    device.id = event.id;
    const QString reported = event.name.trimmed();
    device.name = adv.name.value_or(rsp.name.value_or(reported.isEmpty() ? unnamed() : reported));
    device.rssi = event.rssi;
    for (const ParsedAdv *parsed : {&adv, &rsp}) {
        QStringList expanded;
        for (const QString &uuid : parsed->serviceUuids)
            expanded << AdCodec::expandUuid(uuid);
        appendUnique(device.services, expanded);
    }
    device.connectable = true;
    device.manufacturerData = mergedOnTop(adv.manufacturerData, rsp.manufacturerData);
    device.serviceData = mergedOnTop(adv.serviceData, rsp.serviceData);
    device.advData = event.adv;
    device.scanRspData = event.rsp;
    if (!event.scanRsp)
        device.advType = event.type;
    return device;
}

template <typename T> std::optional<T> nonEmpty(const T &value)
{
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

} // namespace

void AppState::initBle()
{
    bleReconnectTimer.setSingleShot(true);
    connect(&bleScanTimer, &QTimer::timeout, this, [this] {
        if (bleScanning)
            stopBleScan();
    });
    connect(&advPumpTimer, &QTimer::timeout, this, [this] { pumpAdvEvents(); });
    connect(&bleReconnectTimer, &QTimer::timeout, this, [this] {
        if (!disposed_ && selectedDevice && settings.ble.autoReconnect && !connected && !bleConnecting)
            connectBleDevice(*selectedDevice);
    });
}

void AppState::setBleCentral(std::unique_ptr<BleCentral> central)
{
    bleCentral_ = std::move(central);
    bleCentral_->setConnectionLostHandler([this](const QString &deviceId) { onBleConnectionLost(deviceId); });
    bleCentral_->setWriteRefusedHandler(
        [this](const QString &deviceId, const QString &reason) { onBleWriteRefused(deviceId, reason); });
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
    if (bleScanning)
        return stopBleScan();
    bleScanning = true;
    bleDevices = {};
    notifyListeners();

    const auto fail = [this](const QString &reason) {
        bleScanning = false;
        bleCentral().setScanResultHandler({});
        addSys(tr("BLE 扫描失败：") + reason);
        notifyListeners();
    };
    BleScanFilter filter;
    if (!settings.ble.serviceFilter.trimmed().isEmpty())
        filter.serviceUuids << settings.ble.serviceFilter.trimmed();
    if (settings.ble.filterName && !settings.ble.namePrefix.trimmed().isEmpty())
        filter.namePrefixes << settings.ble.namePrefix.trimmed();
    if (settings.ble.onlyConnectable)
        filter.connectableOnly = true;

    BleCentral &central = bleCentral();
    central.setScanResultHandler([this](const BleScanResult &result) { onBleScanResult(result); });
    return central.startScan(filter)
        .then(this,
              [this] {
                  if (!bleScanning) // stopped while starting
                      return;
                  bleAdvSource.clear();
                  advPumpTimer.start(advPumpPeriodMs);
                  addSys(tr("BLE 开始扫描…"));
                  bleScanTimer.start(scanDurationMs);
                  notifyListeners();
              })
        .onFailed(this, [fail](const std::exception &error) { fail(QString::fromUtf8(error.what())); });
}

QFuture<void> AppState::stopBleScan()
{
    bleScanTimer.stop();
    advPumpTimer.stop();
    return pumpAdvEvents().then(this, [this] {
        bleAdvSource.clear();
        bleScanning = false;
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
    if (settings.ble.dedup && std::any_of(bleDevices.cbegin(), bleDevices.cend(),
                             [&](const BleDevice &d) { return d.id == result.deviceId; }))
        return;

    BleDevice device;
    device.id = result.deviceId;
    const QString cleaned = result.name().value_or(QString());
    device.name = cleaned.isEmpty() ? unnamed() : cleaned;
    device.rssi = result.rssi.value_or(0);
    device.services = result.serviceUuids;
    device.connectable = result.connectable.value_or(true);
    device.rawName = result.rawName;
    for (const auto &[company, bytes] : result.manufacturerData)
        device.manufacturerData.insert(company, bytes);
    for (auto it = result.serviceData.cbegin(); it != result.serviceData.cend(); ++it) {
        const QString key = it.key().toLower();
        if (key == advDataKey)
            device.advData = it.value();
        else if (key == scanRspDataKey)
            device.scanRspData = it.value();
        else if (key == advTypeKey) {
            if (!it.value().isEmpty())
                device.advType = static_cast<quint8>(it.value().at(0));
        } else
            device.serviceData.insert(it.key(), it.value());
    }
    mergeDevice(device);
    notifyListeners();
}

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
    return bleAdvSource.drain().then(this, [this](const QList<AdvEvent> &events) {
        if (events.isEmpty())
            return;
        for (const AdvEvent &event : events)
            mergeDevice(deviceFromAdvEvent(event));
        notifyListeners();
    });
}

// --- connection -------------------------------------------------------------

QFuture<void> AppState::connectBleDevice(const BleDevice &device)
{
    if (selectedDevice && selectedDevice->id == device.id && (connected || bleConnecting))
        return readyFuture();

    // Whatever was selected before is released first, so that switching
    // devices never leaves a connection behind.
    const std::optional<QString> previous = selectedDevice ? std::optional(selectedDevice->id) : std::nullopt;
    const int attempt = ++bleAttempt_;
    bleReconnectTimer.stop();
    bleConnecting = true;
    connected = false;
    selectedDevice = device;
    bleServices = {};
    txChar.reset();
    rxChar.reset();
    notifyListeners();

    const QString id = device.id;
    QFuture<void> released = readyFuture();
    if (previous)
        released = bleCentral().disconnectDevice(*previous).then(this, [](QFuture<void>) {});
    return released
        .then(this,
              [this, id, attempt] {
                  if (bleStale(attempt))
                      throw Superseded();
                  return withDeadline(bleCentral().connectDevice(id), this, bleDeadlines.connectMs,
                                      bleTimeout(tr("连接"), bleDeadlines.connectMs));
              })
        .unwrap()
        .then(this,
              [this, id, attempt] {
                  if (bleStale(attempt))
                      throw Superseded();
                  return withDeadline(bleCentral().discoverServices(id), this, bleDeadlines.discoveryMs,
                                      bleTimeout(tr("读取服务"), bleDeadlines.discoveryMs));
              })
        .unwrap()
        .then(this,
              [this, id, attempt](const QList<GattService> &services) {
                  if (bleStale(attempt))
                      throw Superseded();
                  bleServices.clear();
                  for (const GattService &service : services)
                      bleServices << mapBleService(service);
                  lockStoredChars(id);
                  pickBleChannels();
                  bleCentral().setValueChangeHandler(
                      [this, id](const QString &deviceId, const QString &charUuid, const QByteArray &value) {
                          if (deviceId == id && (!rxChar || charUuid == rxChar->uuid))
                              onRxRaw(value);
                      });
                  QList<BleChar> candidates;
                  if (rxChar)
                      candidates << *rxChar;
                  for (const BleService &service : std::as_const(bleServices)) {
                      for (const BleChar &characteristic : service.chars) {
                          if (characteristic.canNotify() && characteristic != rxChar)
                              candidates << characteristic;
                      }
                  }
                  return subscribeFirst(id, candidates, 0, attempt);
              })
        .unwrap()
        .then(this,
              [this, device, attempt] {
                  if (bleStale(attempt))
                      throw Superseded();
                  onBleConnected(device);
              })
        .onFailed(this, [this, id, attempt](const std::exception &error) {
            onBleConnectFailed(id, QString::fromUtf8(error.what()), attempt);
        });
}

std::exception_ptr AppState::bleTimeout(const QString &what, int ms)
{
    return std::make_exception_ptr(
        TransportError(what + tr("超时（") + QString::number((ms + 999) / 1000) + tr(" 秒）")));
}

// Stored characteristics that exist on the device they were chosen on are
// locked before the automatic pick fills the rest.
void AppState::lockStoredChars(const QString &deviceId)
{
    if (settings.ble.lastDevice.isEmpty() || settings.ble.lastDevice != deviceId)
        return;
    for (const BleService &service : std::as_const(bleServices)) {
        for (const BleChar &characteristic : service.chars) {
            if (!txChar && characteristic.uuid.compare(settings.ble.txChar, Qt::CaseInsensitive) == 0)
                txChar = characteristic;
            if (!rxChar && characteristic.uuid.compare(settings.ble.rxChar, Qt::CaseInsensitive) == 0)
                rxChar = characteristic;
        }
    }
}

QFuture<void> AppState::subscribeFirst(const QString &deviceId, const QList<BleChar> &candidates, qsizetype index,
                                       int attempt)
{
    if (bleStale(attempt))
        return failedFuture(Superseded());
    if (index >= candidates.size()) {
        rxChar.reset();
        addSys(tr("该设备没有可订阅的通知特征，只能发送"));
        return readyFuture();
    }
    const BleChar candidate = candidates.at(index);
    // Turning notifications on is an acknowledged write of its own.
    return withDeadline(bleCentral().subscribe(deviceId, serviceUuidOf(candidate), candidate.uuid), this,
                        bleDeadlines.writeMs, bleTimeout(tr("开启通知"), bleDeadlines.writeMs))
        .then(this,
              [this, deviceId, candidates, index, attempt, candidate](QFuture<void> subscribed) {
                  if (bleStale(attempt))
                      throw Superseded();
                  try {
                      subscribed.waitForFinished();
                  } catch (...) {
                      return subscribeFirst(deviceId, candidates, index + 1, attempt);
                  }
                  rxChar = candidate;
                  return readyFuture();
              })
        .unwrap();
}

void AppState::onBleConnected(const BleDevice &device)
{
    connected = true;
    bleConnecting = false;
    bleReconnecting_ = false;
    // A size the user picked stands; otherwise the platform's negotiated one.
    if (!settings.ble.mtuManual)
        settings.ble.mtu = bleCentral().negotiatedMtu(device.id).value_or(defaultMtu);
    status = tr("已连接");
    settings.ble.lastDevice = device.id;
    settings.ble.txChar = txChar ? txChar->uuid : QString();
    settings.ble.rxChar = rxChar ? rxChar->uuid : QString();
    logFile.close();
    addSys(tr("BLE 已连接 ") + device.name + tr("（") + device.id + tr("），服务 ")
           + QString::number(bleServices.size()) + tr(" 个"));
    if (std::exchange(bleReconnectFailures_, 0) > 0)
        addSys(tr("BLE 自动重连成功：第 %1 次尝试").arg(bleReconnectAttempts_));
    bleReconnectAttempts_ = 0;
    notifyListeners();
}

void AppState::onBleConnectFailed(const QString &deviceId, const QString &reason, int attempt)
{
    if (disposed_)
        return;
    // A half-made connection is released, unless a newer attempt on the same
    // device owns it now. The device stays selected so that the next toggle
    // retries it.
    if (bleStale(attempt)) {
        if (!selectedDevice || selectedDevice->id != deviceId)
            bleCentral().disconnectDevice(deviceId);
        return;
    }
    // Steps of this attempt still under way stop here: releasing the
    // connection fails them at once.
    ++bleAttempt_;
    bleCentral().disconnectDevice(deviceId);
    bleConnecting = false;
    connected = false;
    status = tr("连接失败");
    if (bleReconnecting_ && settings.ble.autoReconnect) {
        // A series of failed retries shares one line: the first failure says
        // why, the outcome says how many it took.
        if (bleReconnectFailures_++ == 0)
            addSys(tr("BLE 自动重连失败：") + reason + tr("，继续重试"));
        scheduleBleReconnect();
    } else {
        addSys(tr("BLE 连接失败：") + reason);
    }
    notifyListeners();
}

void AppState::onBleConnectionLost(const QString &deviceId)
{
    if (disposed_ || !selectedDevice || selectedDevice->id != deviceId)
        return;
    if (bleConnecting) {
        // Dropped while discovering or subscribing: this attempt has failed.
        onBleConnectFailed(deviceId, tr("设备在建立连接的过程中断开"), bleAttempt_);
        return;
    }
    if (!connected)
        return;
    connected = false;
    status = tr("连接已断开");
    addSys(tr("BLE 连接已断开 ") + selectedDevice->name);
    if (settings.ble.autoReconnect) {
        bleReconnecting_ = true;
        bleReconnectFailures_ = 0;
        bleReconnectAttempts_ = 0;
        scheduleBleReconnect();
    }
    notifyListeners();
}

void AppState::scheduleBleReconnect()
{
    const qint64 base = std::max(1, settings.ble.reconnectSeconds) * qint64(1000);
    const qint64 cap = std::max<qint64>(base, maxReconnectDelayMs);
    ++bleReconnectAttempts_;
    bleReconnectTimer.start(int(std::min(base << std::min(bleReconnectFailures_, 16), cap)));
}

void AppState::onBleWriteRefused(const QString &deviceId, const QString &reason)
{
    if (disposed_ || !selectedDevice || selectedDevice->id != deviceId)
        return;
    addSys(tr("发送失败：") + reason);
    notifyListeners();
}

void AppState::disconnectBle()
{
    const QString name = selectedDevice ? selectedDevice->name : QString();
    disconnectBleQuiet();
    addSys(tr("BLE 已断开 ") + name);
    logFile.close();
    connected = false;
    status = tr("未连接");
    notifyListeners();
}

QFuture<void> AppState::disconnectBleQuiet()
{
    const std::optional<QString> id = selectedDevice ? std::optional(selectedDevice->id) : std::nullopt;
    ++bleAttempt_;
    bleReconnectTimer.stop();
    if (bleReconnecting_ && bleReconnectFailures_ > 0)
        addSys(tr("BLE 自动重连已停止：") + QString::number(bleReconnectFailures_)
               + tr(" 次尝试均失败"));
    bleReconnecting_ = false;
    bleReconnectFailures_ = 0;
    bleReconnectAttempts_ = 0;
    bleConnecting = false;
    selectedDevice.reset();
    bleServices.clear();
    txChar.reset();
    rxChar.reset();
    connected = false;
    if (!id || !bleCentral_)
        return readyFuture();
    bleCentral_->setValueChangeHandler({});
    return bleCentral_->disconnectDevice(*id).then(this, [](QFuture<void>) {});
}

// Nothing of the BLE session runs on after this: no scan, no connection, no
// retry, no queued send, no callback into the session.
void AppState::disposeBle()
{
    ++bleAttempt_;
    bleReconnectTimer.stop();
    bleReconnecting_ = false;
    bleConnecting = false;
    auto queued = std::exchange(bleWriteQueue_, {});
    for (BleWrite &job : queued) {
        job.done.setException(std::make_exception_ptr(MessageError(tr("会话已结束"))));
        job.done.finish();
    }
    if (!bleCentral_)
        return;
    bleCentral_->setScanResultHandler({});
    bleCentral_->setValueChangeHandler({});
    bleCentral_->setConnectionLostHandler({});
    bleCentral_->setWriteRefusedHandler({});
    if (std::exchange(bleScanning, false))
        bleCentral_->stopScan();
    if (selectedDevice)
        bleCentral_->disconnectDevice(selectedDevice->id);
}

void AppState::lockTx(const std::optional<BleChar> &characteristic)
{
    txChar = characteristic;
    settings.ble.txChar = characteristic ? characteristic->uuid : QString();
    addSys(characteristic ? tr("发送通道锁定：") + characteristic->name + u' ' + characteristic->shortUuid()
                          : tr("已取消发送通道锁定"));
    touch();
}

void AppState::lockRx(const std::optional<BleChar> &characteristic)
{
    rxChar = characteristic;
    settings.ble.rxChar = characteristic ? characteristic->uuid : QString();
    addSys(characteristic ? tr("接收通道锁定：") + characteristic->name + u' ' + characteristic->shortUuid()
                          : tr("已取消接收通道锁定"));
    touch();
}

// --- GATT tables ------------------------------------------------------------

void AppState::pickBleChannels()
{
    const auto firstWhere = [](const BleService &service, auto predicate) -> std::optional<BleChar> {
        const auto found = std::find_if(service.chars.cbegin(), service.chars.cend(), predicate);
        return found == service.chars.cend() ? std::nullopt : std::optional(*found);
    };
    const auto writable = [](const BleChar &c) { return c.canWrite(); };
    const auto notifiable = [](const BleChar &c) { return c.canNotify(); };

    // The Nordic UART service is what a transparent serial bridge offers.
    for (const BleService &service : std::as_const(bleServices)) {
        if (!service.uuid.toUpper().startsWith(u"6E400001"))
            continue;
        if (!txChar)
            txChar = firstWhere(service, writable);
        if (!rxChar)
            rxChar = firstWhere(service, notifiable);
        if (txChar && rxChar)
            return;
    }
    // Then one service that can do both directions.
    for (const BleService &service : std::as_const(bleServices)) {
        const auto tx = firstWhere(service, writable);
        const auto rx = firstWhere(service, notifiable);
        if (tx && rx) {
            if (!txChar)
                txChar = tx;
            if (!rxChar)
                rxChar = rx;
            return;
        }
    }
    // Then anything.
    for (const BleService &service : std::as_const(bleServices)) {
        if (!txChar)
            txChar = firstWhere(service, writable);
        if (!rxChar)
            rxChar = firstWhere(service, notifiable);
    }
}

QString AppState::serviceUuidOf(const BleChar &characteristic) const
{
    for (const BleService &service : bleServices) {
        if (service.chars.contains(characteristic))
            return service.uuid;
    }
    return bleServices.isEmpty() ? QString() : bleServices.first().uuid;
}

BleService AppState::mapBleService(const GattService &service)
{
    BleService mapped{service.uuid, bleServiceName(service.uuid), {}};
    for (const GattCharacteristic &characteristic : service.characteristics)
        mapped.chars.append({characteristic.uuid, bleCharName(characteristic.uuid), mapProps(characteristic.properties)});
    return mapped;
}

BleProps AppState::mapProps(const QList<GattProperty> &properties)
{
    BleProps props;
    for (GattProperty property : properties) {
        switch (property) {
        case GattProperty::read:
            props |= BleProp::read;
            break;
        case GattProperty::writeNoResponse:
            props |= BleProp::writeNoResponse;
            break;
        case GattProperty::write:
            props |= BleProp::write;
            break;
        case GattProperty::notify:
            props |= BleProp::notify;
            break;
        case GattProperty::indicate:
            props |= BleProp::indicate;
            break;
        case GattProperty::broadcast:
        case GattProperty::authenticatedSignedWrites:
        case GattProperty::extendedProperties:
            break;
        }
    }
    return props;
}

QString AppState::bleServiceName(const QString &uuid)
{
    // Translated on each lookup, so the names follow the language in use.
    static const QHash<QString, const char *> names{
        {QStringLiteral("6E400001-B5A3-F393-E0A9-E50E24DCCA9E"), "Nordic UART Service"},
        {QStringLiteral("0000FFE0-0000-1000-8000-00805F9B34FB"), QT_TR_NOOP("HM-10 透传服务")},
        {QStringLiteral("0000180F-0000-1000-8000-00805F9B34FB"), QT_TR_NOOP("电池服务")},
        {QStringLiteral("0000180A-0000-1000-8000-00805F9B34FB"), QT_TR_NOOP("设备信息")},
        {QStringLiteral("00001800-0000-1000-8000-00805F9B34FB"), QT_TR_NOOP("通用访问")},
        {QStringLiteral("00001801-0000-1000-8000-00805F9B34FB"), QT_TR_NOOP("通用属性")},
    };
    const char *name = names.value(uuid.toUpper());
    return name ? tr(name) : shortUuid(uuid);
}

QString AppState::bleCharName(const QString &uuid)
{
    // Translated on each lookup, so the names follow the language in use.
    static const QHash<QString, const char *> names{
        {QStringLiteral("6E400002-B5A3-F393-E0A9-E50E24DCCA9E"), QT_TR_NOOP("UART RX（写）")},
        {QStringLiteral("6E400003-B5A3-F393-E0A9-E50E24DCCA9E"), QT_TR_NOOP("UART TX（通知）")},
        {QStringLiteral("0000FFE1-0000-1000-8000-00805F9B34FB"), QT_TR_NOOP("透传通道")},
        {QStringLiteral("00002A19-0000-1000-8000-00805F9B34FB"), QT_TR_NOOP("电量")},
        {QStringLiteral("00002A29-0000-1000-8000-00805F9B34FB"), QT_TR_NOOP("厂商名称")},
        {QStringLiteral("00002A25-0000-1000-8000-00805F9B34FB"), QT_TR_NOOP("序列号")},
    };
    const char *name = names.value(uuid.toUpper());
    return name ? tr(name) : shortUuid(uuid);
}

QString AppState::shortUuid(const QString &uuid)
{
    const QStringList parts = uuid.split(u'-');
    if (parts.size() == 5 && parts.first().size() == 4)
        return QStringLiteral("0x") + parts.first();
    return uuid;
}
