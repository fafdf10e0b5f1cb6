/*
 * Runs the Bluetooth Low Energy central on Qt Bluetooth, away from the caller's thread.
 * QtBleCentral posts each operation through onStack to a QtBleStack on a thread of its own, which
 * holds the scan agent and a GattConnection per connected device; handOver passes the outcome back
 * into the caller's future. Reports travel the other way as queued calls on the central's event
 * loop, where the handlers and the MTU table live. A device must be connected and its services
 * discovered before subscribing or writing can find a characteristic.
 */
#include "ble/qt_ble_central.h"

#include "codec/ad_codec.h"
#include "model/errors.h"
#include "model/futures.h"

#include <QCoreApplication>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <type_traits>

#include <algorithm>

namespace {

// Null means that nobody is waiting. Shared, because a QPromise cannot be copied while the pending
// lists and callbacks holding it can.
template <typename T> using SharedPromise = std::shared_ptr<QPromise<T>>;

template <typename T> SharedPromise<T> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

// Settling takes the promise out of its holder first: the waiting side runs
// inside finish() and may close the connection that holds it, and then finds
// nothing left to settle a second time.
template <typename T> void settle(SharedPromise<T> &holder)
{
    if (auto promise = std::exchange(holder, nullptr))
        promise->finish();
}

// Empties the holder first for the same reason as settle(). On an empty holder it does nothing, so
// a drop reported several times fails each operation once.
template <typename T> void fail(SharedPromise<T> &holder, const std::exception_ptr &reason)
{
    if (auto promise = std::exchange(holder, nullptr)) {
        promise->setException(reason);
        promise->finish();
    }
}

// Gives lower-case text; comparisons with upper-case UUIDs have to convert it first.
QString uuidText(const QBluetoothUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces);
}

// Apple's systems hide the address and give a UUID in its place, so that identifies the device
// there.
QString deviceIdOf(const QBluetoothDeviceInfo &info)
{
    return info.address().isNull() ? uuidText(info.deviceUuid()) : info.address().toString();
}

// BlueZ names a device that sent no name after its address, with dashes.
bool isAddressAlias(const QBluetoothDeviceInfo &info)
{
    // An address AA:BB:CC:DD:EE:FF is compared as AA-BB-CC-DD-EE-FF, in either case.
    QString alias = info.address().toString();
    alias.replace(u':', u'-');
    return info.name().compare(alias, Qt::CaseInsensitive) == 0;
}

QList<GattProperty> propertiesOf(QLowEnergyCharacteristic::PropertyTypes types)
{
    // The result follows the order of this table, not an order given by the device.
    static const std::pair<QLowEnergyCharacteristic::PropertyType, GattProperty> table[] = {
        {QLowEnergyCharacteristic::Broadcasting, GattProperty::broadcast},
        {QLowEnergyCharacteristic::Read, GattProperty::read},
        {QLowEnergyCharacteristic::WriteNoResponse, GattProperty::writeNoResponse},
        {QLowEnergyCharacteristic::Write, GattProperty::write},
        {QLowEnergyCharacteristic::Notify, GattProperty::notify},
        {QLowEnergyCharacteristic::Indicate, GattProperty::indicate},
        {QLowEnergyCharacteristic::WriteSigned, GattProperty::authenticatedSignedWrites},
        {QLowEnergyCharacteristic::ExtendedProperty, GattProperty::extendedProperties},
    };
    QList<GattProperty> properties;
    for (const auto &[type, property] : table) {
        if (types.testFlag(type))
            properties << property;
    }
    return properties;
}

// The controller's errors in the user's words. While connecting, the platform
// reports a refused or aborted connect as an unknown error.
QString controllerErrorText(QLowEnergyController::Error error, bool connecting)
{
    switch (error) {
    case QLowEnergyController::UnknownRemoteDeviceError:
        return QCoreApplication::translate("QtBleCentral", "蓝牙系统中找不到该设备，请重新扫描");
    case QLowEnergyController::NetworkError:
        return QCoreApplication::translate("QtBleCentral", "与设备通信出错");
    case QLowEnergyController::InvalidBluetoothAdapterError:
        return QCoreApplication::translate("QtBleCentral", "找不到可用的蓝牙适配器");
    case QLowEnergyController::ConnectionError:
        return QCoreApplication::translate("QtBleCentral", "无法建立连接（设备不在范围内、已关机或蓝牙未开启）");
    case QLowEnergyController::RemoteHostClosedError:
        return QCoreApplication::translate("QtBleCentral", "设备关闭了连接");
    case QLowEnergyController::AuthorizationError:
        return QCoreApplication::translate("QtBleCentral", "设备拒绝访问（需要配对或授权）");
    case QLowEnergyController::MissingPermissionsError:
        return QCoreApplication::translate("QtBleCentral", "没有使用蓝牙的权限");
    case QLowEnergyController::AdvertisingError:
    case QLowEnergyController::UnknownError:
    case QLowEnergyController::NoError:
        break;
    }
    return connecting ? QCoreApplication::translate("QtBleCentral", "设备拒绝或中止了连接") : QCoreApplication::translate("QtBleCentral", "蓝牙系统报告未知错误");
}

QString serviceErrorText(QLowEnergyService::ServiceError error)
{
    switch (error) {
    case QLowEnergyService::OperationError:
        return QCoreApplication::translate("QtBleCentral", "服务当前不能执行该操作");
    case QLowEnergyService::CharacteristicWriteError:
        return QCoreApplication::translate("QtBleCentral", "设备拒绝写入特征值");
    case QLowEnergyService::DescriptorWriteError:
        return QCoreApplication::translate("QtBleCentral", "设备拒绝开启通知");
    case QLowEnergyService::CharacteristicReadError:
        return QCoreApplication::translate("QtBleCentral", "设备拒绝读取特征值");
    case QLowEnergyService::DescriptorReadError:
        return QCoreApplication::translate("QtBleCentral", "设备拒绝读取描述符");
    case QLowEnergyService::UnknownError:
    case QLowEnergyService::NoError:
        break;
    }
    return QCoreApplication::translate("QtBleCentral", "服务报告未知错误");
}

QString droppedText()
{
    return QCoreApplication::translate("QtBleCentral", "设备已断开连接");
}

// A type of its own, so that waiting code can tell a vanished device from a refusal, which comes
// as a TransportError.
std::exception_ptr droppedError()
{
    return std::make_exception_ptr(DeviceGoneError(droppedText()));
}

// The platform forgets a device's characteristics the moment it drops, before
// it says the device dropped.
QString missingText(const QString &characteristicUuid)
{
    return QCoreApplication::translate("QtBleCentral", "设备上找不到特征 ") + characteristicUuid;
}

} // namespace

// One device's controller, its services, and the operations waiting for the
// controller's or a service's signals.
class GattConnection : public QObject {
public:
    // The controller is a child of this object, as are the services created later, so they are
    // destroyed with it.
    GattConnection(const QBluetoothDeviceInfo &info, QObject *parent)
        : QObject(parent), controller_(QLowEnergyController::createCentral(info, this))
    {
        QObject::connect(controller_, &QLowEnergyController::connected, this, [this] {
            // Set before the promise is settled: the waiting side may go straight on to
            // discover(), which refuses while this is false.
            connected_ = true;
            if (onMtu)
                onMtu(controller_->mtu());
            settle(opening_);
        });
        QObject::connect(controller_, &QLowEnergyController::errorOccurred, this,
                         [this](QLowEnergyController::Error error) {
                             // A promise still in opening_ means the error belongs to connecting.
                             // The text is chosen before failAll() empties that holder.
                             failAll(std::make_exception_ptr(TransportError(controllerErrorText(error, bool(opening_)))));
                         });
        QObject::connect(controller_, &QLowEnergyController::disconnected, this, &GattConnection::dropped);
        QObject::connect(controller_, &QLowEnergyController::stateChanged, this,
                         [this](QLowEnergyController::ControllerState state) {
                             // Deleted later rather than here, because the controller is still
                             // emitting this signal and is a child of this object.
                             if (closing_ && state == QLowEnergyController::UnconnectedState)
                                 deleteLater();
                         });
        QObject::connect(controller_, &QLowEnergyController::discoveryFinished, this,
                         &GattConnection::discoverDetails);
        QObject::connect(controller_, &QLowEnergyController::mtuChanged, this, [this](int mtu) {
            if (onMtu)
                onMtu(mtu);
        });
    }

    bool isGone() const { return controller_->state() == QLowEnergyController::UnconnectedState; }

    // Whatever still waits is failed, so no future is left unfinished when the connection goes.
    ~GattConnection() override { failAll(droppedError()); }

    // Ends the connection on our side: no loss is reported for it. The
    // controller goes once it says it is disconnected, so that it is never
    // destroyed while still connected.
    void close()
    {
        // The callbacks go before failAll(), which runs waiting code that could otherwise still
        // receive reports from a connection being closed.
        onValue = nullptr;
        onLost = nullptr;
        onWriteRefused = nullptr;
        // With this cleared, the disconnected signal that follows finds no loss to report.
        connected_ = false;
        closing_ = true;
        failAll(droppedError());
        // An unconnected controller has no further state change to announce, so the deletion
        // cannot wait for one.
        if (controller_->state() == QLowEnergyController::UnconnectedState)
            deleteLater();
        else
            controller_->disconnectFromDevice();
    }

    QFuture<void> open()
    {
        opening_ = startedPromise<void>();
        // Taken before the call below, after which opening_ may already be null.
        auto future = opening_->future();
        // A device the platform does not know fails inside this call.
        controller_->connectToDevice();
        return future;
    }

    QFuture<QList<GattService>> discover()
    {
        if (!connected_)
            return failedFuture<QList<GattService>>(DeviceGoneError(droppedText()));
        // The promise is in place before the request goes out. It is settled by
        // finishDiscoveryWhenDone() once the details of the listed services are in, not when the
        // controller has merely listed them.
        discovering_ = startedPromise<QList<GattService>>();
        auto future = discovering_->future();
        controller_->discoverServices();
        return future;
    }

    // Turns on value reports by writing the characteristic's configuration descriptor. The future
    // ends with descriptorWritten, or fails with a service error or a drop.
    QFuture<void> subscribe(const QString &serviceUuid, const QString &characteristicUuid)
    {
        QLowEnergyService *service = serviceOf(serviceUuid);
        const QLowEnergyCharacteristic characteristic =
            service ? service->characteristic(QBluetoothUuid(characteristicUuid)) : QLowEnergyCharacteristic();
        if (!characteristic.isValid())
            return failedFuture(TransportError(missingText(characteristicUuid)));
        const QLowEnergyDescriptor config = characteristic.clientCharacteristicConfiguration();
        const auto properties = characteristic.properties();
        // Both are needed: the descriptor to write to, and a property saying that the device can
        // send values.
        if (!config.isValid() || !(properties & (QLowEnergyCharacteristic::Notify | QLowEnergyCharacteristic::Indicate)))
            return failedFuture(TransportError(
                QCoreApplication::translate("QtBleCentral", "该特征不支持通知：") + characteristicUuid));
        // The Bluetooth standard defines this descriptor as a 16-bit little-endian number: bit 0
        // asks for notifications, so 0x0001 is sent as 01 00, and bit 1 for indications, sent as
        // 02 00. Notifications win when both are offered.
        const QByteArray enable = properties.testFlag(QLowEnergyCharacteristic::Notify) ? QByteArray::fromHex("0100")
                                                                                         : QByteArray::fromHex("0200");
        auto promise = startedPromise<void>();
        // Queued before the write starts, so that an error raised inside writeDescriptor() finds
        // it. The local promise still gives the future if the entry has been removed by then.
        pendingDescriptors_.append({config, promise});
        service->writeDescriptor(config, enable);
        return promise->future();
    }

    // Two kinds of write end differently: without a response the future is finished on return,
    // with one it waits for characteristicWritten, an error or a drop.
    QFuture<void> write(const QString &serviceUuid, const QString &characteristicUuid, const QByteArray &bytes,
                        bool withoutResponse)
    {
        QLowEnergyService *service = serviceOf(serviceUuid);
        const QLowEnergyCharacteristic characteristic =
            service ? service->characteristic(QBluetoothUuid(characteristicUuid)) : QLowEnergyCharacteristic();
        if (!characteristic.isValid())
            return failedFuture(TransportError(missingText(characteristicUuid)));
        if (withoutResponse) {
            // Taken at once; a refusal comes later through onWriteRefused.
            service->writeCharacteristic(characteristic, bytes, QLowEnergyService::WriteWithoutResponse);
            return readyFuture();
        }
        auto promise = startedPromise<void>();
        // Queued first, as in subscribe(). Only acknowledged writes enter this list, which is how
        // onServiceError() tells the two kinds apart.
        pendingWrites_.append({characteristic, promise});
        service->writeCharacteristic(characteristic, bytes, QLowEnergyService::WriteWithResponse);
        return promise->future();
    }

    std::optional<int> mtu() const
    {
        // Qt gives a value below 1 when it does not know the MTU.
        const int value = controller_->mtu();
        return value > 0 ? std::optional(value) : std::nullopt;
    }

    // Set by QtBleStack::connectDevice() before open(), and called on the stack's thread.
    std::function<void(const QString &characteristicUuid, const QByteArray &value)> onValue;
    std::function<void()> onLost;
    std::function<void(int mtu)> onMtu;
    std::function<void(const QString &reason)> onWriteRefused;

private:
    // Every service's details are asked for before any answer is counted:
    // the platform may finish a service inside discoverDetails().
    void discoverDetails()
    {
        // Runs when the controller has listed the services. It makes an object for each, then asks
        // for their characteristics.
        const QList<QBluetoothUuid> uuids = controller_->services();
        for (const QBluetoothUuid &uuid : uuids) {
            QLowEnergyService *service = controller_->createServiceObject(uuid, this);
            if (!service)
                continue;
            services_ << service;
            detailsPending_.insert(service);
            bindService(service);
        }
        // While this is set, detailsDone() counts answers without ending the discovery. If two
        // services both answer inside the loop, the check after it ends the discovery once. That
        // check also covers a device without services, for which no answer would ever come.
        startingDetails_ = true;
        for (QLowEnergyService *service : std::as_const(services_)) {
            // Values are not needed, only the attributes; reading them would
            // also make the platform lose track of services that need no reads.
            if (detailsPending_.contains(service))
                service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
        }
        startingDetails_ = false;
        finishDiscoveryWhenDone();
    }

    // A service that fails its detail discovery is listed with what it has.
    void detailsDone(QLowEnergyService *service)
    {
        // remove() is true only the first time, so a service that reports both an error and a new
        // state is counted once.
        if (detailsPending_.remove(service) && !startingDetails_)
            finishDiscoveryWhenDone();
    }

    // Connects one service's signals to the waiting operations. The service is a child of this
    // connection, so the captured pointer lasts as long as the connection does.
    void bindService(QLowEnergyService *service)
    {
        QObject::connect(service, &QLowEnergyService::stateChanged, this,
                         [this, service](QLowEnergyService::ServiceState state) {
                             // The platform invalidates every service when the
                             // device drops: whatever waits has failed.
                             if (state == QLowEnergyService::InvalidService)
                                 dropped();
                             else if (state != QLowEnergyService::RemoteServiceDiscovering)
                                 detailsDone(service);
                         });
        QObject::connect(service, &QLowEnergyService::characteristicChanged, this,
                         [this](const QLowEnergyCharacteristic &characteristic, const QByteArray &value) {
                             // Called through a copy, since the receiver may close the connection
                             // and thereby clear onValue while it runs.
                             if (const auto deliver = onValue)
                                 deliver(uuidText(characteristic.uuid()), value);
                         });
        QObject::connect(service, &QLowEnergyService::descriptorWritten, this,
                         [this](const QLowEnergyDescriptor &descriptor, const QByteArray &) {
                             // Confirmations carry the attribute written, so they are matched by
                             // it and not by position alone.
                             settleFirst(pendingDescriptors_, descriptor);
                         });
        QObject::connect(service, &QLowEnergyService::characteristicWritten, this,
                         [this](const QLowEnergyCharacteristic &characteristic, const QByteArray &) {
                             settleFirst(pendingWrites_, characteristic);
                         });
        QObject::connect(service, &QLowEnergyService::errorOccurred, this,
                         [this, service](QLowEnergyService::ServiceError error) {
                             onServiceError(service, error);
                         });
    }

    // The loss is told before the waiting operations fail, so that their
    // failures are not taken for a refusal by a device still there. The
    // callback is copied first: whoever it calls may close this connection.
    void dropped()
    {
        // The exchange makes the loss known once. With three services, the platform may invalidate
        // each and then report the disconnect: four calls here, one onLost.
        if (std::exchange(connected_, false)) {
            if (const auto lost = onLost)
                lost();
        }
        failAll(droppedError());
    }

    // The service does not say which operation failed; the platform runs one
    // at a time, so the oldest waiting one of that kind has.
    void onServiceError(QLowEnergyService *service, QLowEnergyService::ServiceError error)
    {
        // Decides from the kind of error which waiting operation it belongs to, then counts the
        // service as done in case the error came during discovery.
        const QString text = serviceErrorText(error);
        const std::exception_ptr reason = std::make_exception_ptr(TransportError(text));
        switch (error) {
        case QLowEnergyService::NoError:
            return;
        case QLowEnergyService::CharacteristicWriteError:
            // No acknowledged write waiting: a write without response was refused.
            if (!failFirst(pendingWrites_, reason)) {
                if (const auto refused = onWriteRefused)
                    refused(text);
            }
            break;
        case QLowEnergyService::DescriptorWriteError:
            failFirst(pendingDescriptors_, reason);
            break;
        default:
            // Other errors do not tell a write from a subscription, so both kinds are failed
            // rather than left waiting.
            failOperations(reason);
            break;
        }
        // After discovery the service is no longer in the pending set, and this does nothing.
        detailsDone(service);
    }

    void finishDiscoveryWhenDone()
    {
        // Called after every counted answer; it goes on when the last service is in and somebody
        // still waits.
        if (!detailsPending_.isEmpty() || !discovering_)
            return;
        // A device that went while its services were listed leaves a list
        // that is empty or stale: that is a drop, not a device without
        // services, and it is told as one before the discovery fails, even
        // when the controller has not said yet that the device is gone.
        if (!connected_ || controller_->state() != QLowEnergyController::DiscoveredState) {
            dropped();
            return;
        }
        QList<GattService> result;
        for (const QLowEnergyService *service : std::as_const(services_)) {
            GattService gatt{uuidText(service->serviceUuid()), {}};
            for (const QLowEnergyCharacteristic &characteristic : service->characteristics())
                gatt.characteristics.append({uuidText(characteristic.uuid()), propertiesOf(characteristic.properties())});
            result << gatt;
        }
        // Taken out of its holder before finishing, as in settle(), because the waiting side may
        // close this connection. The result has to be added before finish().
        auto promise = std::exchange(discovering_, nullptr);
        promise->addResult(result);
        promise->finish();
    }

    // Compares parsed UUIDs, so the case of the text does not matter. Before discovery the list is
    // empty and the answer is null.
    QLowEnergyService *serviceOf(const QString &uuid) const
    {
        const QBluetoothUuid wanted(uuid);
        const auto found = std::find_if(services_.cbegin(), services_.cend(),
                                        [&](const QLowEnergyService *s) { return s->serviceUuid() == wanted; });
        return found == services_.cend() ? nullptr : *found;
    }

    template <typename Attribute> using Pending = QList<std::pair<Attribute, SharedPromise<void>>>;

    // Settles the oldest entry for the attribute; two writes to one characteristic are thus
    // confirmed in the order they were made.
    template <typename Attribute> static void settleFirst(Pending<Attribute> &pending, const Attribute &written)
    {
        const auto found = std::find_if(pending.begin(), pending.end(), [&](const auto &p) { return p.first == written; });
        if (found == pending.end())
            return;
        // Kept in a local and erased from the list before settling, so that waiting code which
        // starts another write finds the list in order.
        auto promise = found->second;
        pending.erase(found);
        settle(promise);
    }

    // False means that nothing was waiting, from which onServiceError() concludes that a write
    // without response was refused.
    template <typename Attribute> static bool failFirst(Pending<Attribute> &pending, const std::exception_ptr &reason)
    {
        if (pending.isEmpty())
            return false;
        auto promise = pending.takeFirst().second;
        fail(promise, reason);
        return true;
    }

    template <typename Attribute> static void failEach(Pending<Attribute> &pending, const std::exception_ptr &reason)
    {
        // The list is swapped out before anyone is told. An operation added by waiting code goes
        // into the new list: it neither disturbs this loop nor is failed by it.
        auto failing = std::exchange(pending, {});
        for (auto &entry : failing)
            fail(entry.second, reason);
    }

    void failOperations(const std::exception_ptr &reason)
    {
        failEach(pendingDescriptors_, reason);
        failEach(pendingWrites_, reason);
    }

    // Ends everything that waits on this device. Calling it again is harmless, since holders and
    // lists are emptied as they are failed.
    void failAll(const std::exception_ptr &reason)
    {
        fail(opening_, reason);
        fail(discovering_, reason);
        failOperations(reason);
    }

    QLowEnergyController *controller_;
    QList<QLowEnergyService *> services_;
    // True from the connected signal until the drop or close(), whichever comes first; its change
    // to false decides whether a loss is reported.
    bool connected_ = false;
    // Set by close(); from then on, reaching the unconnected state deletes this object.
    bool closing_ = false;
    bool startingDetails_ = false;
    // Services whose details are still awaited; discovery can end when this is empty.
    QSet<QLowEnergyService *> detailsPending_;
    SharedPromise<void> opening_;
    SharedPromise<QList<GattService>> discovering_;
    // Operations waiting for confirmation, with the attribute they wrote.
    Pending<QLowEnergyDescriptor> pendingDescriptors_;
    Pending<QLowEnergyCharacteristic> pendingWrites_;
};

// The Qt Bluetooth objects and every call into them, on the central's own
// thread: the platform's backend waits for some answers of the Bluetooth
// daemon on the calling thread. Handlers are called on that thread too; the
// central hands them on.
class QtBleStack : public QObject {
public:
    // Set by QtBleCentral::stack() before the thread starts. All but onScanResult are called
    // without a check, so they must hold a function at all times.
    BleCentral::ScanResultHandler onScanResult;
    BleCentral::ValueChangeHandler onValue;
    BleCentral::ConnectionLostHandler onLost;
    BleCentral::WriteRefusedHandler onWriteRefused;
    std::function<void(const QString &deviceId, std::optional<int> mtu)> onMtu;

    QFuture<void> startScan(const BleScanFilter &filter)
    {
        // Created at the first scan, and thus on the stack's thread, then reused by later ones.
        if (!agent_) {
            agent_ = new QBluetoothDeviceDiscoveryAgent(this);
            agent_->setLowEnergyDiscoveryTimeout(0); // until stopScan
            connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &QtBleStack::onDeviceReport);
            // Updates are reported like first sightings, so one device gives several results
            // during a scan.
            connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                    [this](const QBluetoothDeviceInfo &info) { onDeviceReport(info); });
        }
        filter_ = filter;
        // Each scan starts from what it sees itself.
        seen_.clear();
        // A missing adapter is reported from inside start().
        QString failure;
        // The handler refers to a local variable, so it must be disconnected before this function
        // returns. It hears what start() reports while it runs.
        const auto watch = connect(agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                                   [this, &failure] { failure = agent_->errorString(); });
        agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        disconnect(watch);
        // Covers an agent that neither runs nor raised an error.
        if (failure.isEmpty() && !agent_->isActive())
            failure = agent_->errorString().isEmpty() ? QStringLiteral("Bluetooth scan did not start")
                                                      : agent_->errorString();
        if (!failure.isEmpty())
            return failedFuture(TransportError(failure));
        return readyFuture();
    }

    void stopScan()
    {
        if (agent_ && agent_->isActive())
            agent_->stop();
    }

    // Replaces any connection to the same device, preferring the device record from the scan and
    // building one from the address otherwise.
    QFuture<void> connectDevice(const QString &deviceId)
    {
        // The old connection leaves the table at once but may go on closing in the background,
        // tracked by live_.
        dropConnection(deviceId);
        QBluetoothDeviceInfo info = seen_.value(deviceId);
        if (!info.isValid()) {
            // Not seen in this scan (a device remembered from an earlier one).
            info = QBluetoothDeviceInfo(QBluetoothAddress(deviceId), QString(), 0);
            info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        }
        auto *connection = new GattConnection(info, this);
        // The callbacks are all in place before open(), which can already report from inside the
        // call.
        connection->onValue = [this, deviceId](const QString &characteristicUuid, const QByteArray &value) {
            onValue(deviceId, characteristicUuid, value);
        };
        connection->onLost = [this, deviceId] { onLost(deviceId); };
        connection->onWriteRefused = [this, deviceId](const QString &reason) { onWriteRefused(deviceId, reason); };
        connection->onMtu = [this, deviceId](int mtu) {
            onMtu(deviceId, mtu > 0 ? std::optional(mtu) : std::nullopt);
        };
        connections_.insert(deviceId, connection);
        live_.insert(connection);
        // When destroyed is emitted the GattConnection part is already gone; the pointer serves as
        // a key here and is not followed.
        connect(connection, &QObject::destroyed, this, [this, connection] { live_.remove(connection); });
        return connection->open();
    }

    QFuture<QList<GattService>> discoverServices(const QString &deviceId)
    {
        // A missing entry gives a null pointer, and the operation then fails as it would after a
        // drop. subscribe() and write() do the same.
        if (GattConnection *connection = connections_.value(deviceId))
            return connection->discover();
        return failedFuture<QList<GattService>>(DeviceGoneError(droppedText()));
    }

    QFuture<void> subscribe(const QString &deviceId, const QString &serviceUuid, const QString &characteristicUuid)
    {
        if (GattConnection *connection = connections_.value(deviceId))
            return connection->subscribe(serviceUuid, characteristicUuid);
        return failedFuture(DeviceGoneError(droppedText()));
    }

    QFuture<void> write(const QString &deviceId, const QString &serviceUuid, const QString &characteristicUuid,
                        const QByteArray &bytes, bool withoutResponse)
    {
        if (GattConnection *connection = connections_.value(deviceId))
            return connection->write(serviceUuid, characteristicUuid, bytes, withoutResponse);
        return failedFuture(DeviceGoneError(droppedText()));
    }

    void dropConnection(const QString &deviceId)
    {
        // Taken out of the table before closing: waiting code that runs during close() no longer
        // finds the connection. An unknown device is ignored.
        if (GattConnection *connection = connections_.take(deviceId)) {
            // Makes the central forget the MTU, which belongs to this connection alone.
            onMtu(deviceId, std::nullopt);
            connection->close();
        }
    }

    // Closes every connection and waits, within `boundMs`, for the platform
    // to report each one disconnected: a controller destroyed while connected
    // leaves the link up. Then nothing of Qt Bluetooth is left, and the
    // thread ends.
    void shutdown(int boundMs)
    {
        // Results are stopped with null because onDeviceReport() checks for it. The others get
        // empty functions, as they are called unchecked while the connections close.
        onScanResult = nullptr;
        onValue = [](const QString &, const QString &, const QByteArray &) {};
        onLost = [](const QString &) {};
        onWriteRefused = [](const QString &, const QString &) {};
        onMtu = [](const QString &, std::optional<int>) {};
        stopScan();
        // keys() makes a copy, which the loop needs because dropConnection() removes entries.
        for (const QString &deviceId : connections_.keys())
            dropConnection(deviceId);
        auto *wait = new QTimer(this);
        // On the heap because shutdown() returns at once while the timer goes on; the timer's
        // handler deletes it.
        auto *clock = new QElapsedTimer;
        clock->start();
        connect(wait, &QTimer::timeout, this, [this, wait, clock, boundMs] {
            // Looks again every 10 ms until the last connection has been destroyed or the time is
            // up.
            if (!live_.isEmpty() && clock->elapsed() < boundMs)
                return;
            delete clock;
            wait->stop();
            wait->deleteLater();
            // Deletes those that did not disconnect in time. It works on a copy, since each
            // destruction removes an entry from live_.
            qDeleteAll(QSet<QObject *>(live_));
            if (QBluetoothDeviceDiscoveryAgent *agent = std::exchange(agent_, nullptr))
                agent->deleteLater();
            // Objects marked with deleteLater() are still deleted as the thread finishes.
            thread()->quit();
        });
        wait->start(10);
    }

private:
    // A device must satisfy the name and the service condition; within each, one match is enough.
    // An empty list sets no condition.
    bool passesFilter(const QBluetoothDeviceInfo &info) const
    {
        if (!filter_.namePrefixes.isEmpty()
            && std::none_of(filter_.namePrefixes.cbegin(), filter_.namePrefixes.cend(),
                            [&](const QString &prefix) { return info.name().startsWith(prefix); }))
            return false;
        if (!filter_.serviceUuids.isEmpty()) {
            const QList<QBluetoothUuid> advertised = info.serviceUuids();
            const bool any = std::any_of(filter_.serviceUuids.cbegin(), filter_.serviceUuids.cend(), [&](const QString &f) {
                // The filter's UUID is expanded before comparing, and the advertised one, lower
                // case from uuidText(), is raised to upper case.
                const QString wanted = AdCodec::expandUuid(f);
                return std::any_of(advertised.cbegin(), advertised.cend(),
                                   [&](const QBluetoothUuid &u) { return uuidText(u).toUpper() == wanted; });
            });
            if (!any)
                return false;
        }
        // Qt does not tell whether a device is connectable, so connectableOnly
        // cannot exclude anything here.
        return true;
    }

    void onDeviceReport(const QBluetoothDeviceInfo &info)
    {
        if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
            return;
        const QString id = deviceIdOf(info);
        // Recorded before the filter is applied, so connectDevice() has the record even of a
        // device the filter hides.
        seen_.insert(id, info);
        if (!onScanResult || !passesFilter(info))
            return;
        // connectable stays unset, since Qt gives no value for it.
        BleScanResult result;
        result.deviceId = id;
        if (!info.name().isEmpty() && !isAddressAlias(info))
            result.rawName = info.name();
        // Zero is what Qt holds when there is no reading, so it is passed on as absent.
        if (info.rssi() != 0)
            result.rssi = info.rssi();
        for (const QBluetoothUuid &uuid : info.serviceUuids())
            result.serviceUuids << uuidText(uuid);
        const auto manufacturers = info.manufacturerData();
        // Qt keeps several values under one company identifier; each becomes an entry of its own.
        for (auto it = manufacturers.cbegin(); it != manufacturers.cend(); ++it)
            result.manufacturerData.append({it.key(), it.value()});
        const auto serviceData = info.serviceData();
        for (auto it = serviceData.cbegin(); it != serviceData.cend(); ++it)
            result.serviceData.insert(uuidText(it.key()), it.value());
        onScanResult(result);
    }

    QBluetoothDeviceDiscoveryAgent *agent_ = nullptr;
    BleScanFilter filter_;
    // Every device this scan saw, so that connecting has the full device record.
    QHash<QString, QBluetoothDeviceInfo> seen_;
    // The current connection for each device id. One being closed is no longer here, though it
    // remains a child until it is deleted.
    QHash<QString, GattConnection *> connections_; // children of this stack
    // Connections not yet destroyed, closing ones included.
    QSet<QObject *> live_;
};

namespace {

// Hands the outcome of `future`, which ends on the stack's thread, to `promise`.
template <typename T> void handOver(const QFuture<T> &future, QObject *stack, std::shared_ptr<QPromise<T>> promise)
{
    // The stack is the context, so the outcome is read on the stack's thread.
    whenFinished(future, stack, [promise](QFuture<T> done) {
        try {
            // Does not block, as the future has ended; it is called because it throws the
            // exception the future carries.
            done.waitForFinished();
            // A promise destroyed unfinished cancels its future without an exception. There is no
            // result to read then, so the caller gets a drop instead.
            if (done.isCanceled())
                throw DeviceGoneError(droppedText());
            if constexpr (!std::is_void_v<T>)
                promise->addResult(done.result());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        // Reached after success and failure alike, so the caller's future always ends once this
        // runs.
        promise->finish();
    });
}

} // namespace

QtBleCentral::QtBleCentral(QObject *parent) : QObject(parent)
{
    thread_.setObjectName(QStringLiteral("Bluetooth"));
}

QtBleCentral::~QtBleCentral()
{
    if (!stack_)
        return;
    // The stack lives on the other thread, so the call is queued there and the destructor goes on
    // to wait.
    QMetaObject::invokeMethod(stack_, [stack = stack_] { stack->shutdown(shutdownBoundMs); });
    // Ends when shutdown() quits the thread, which it does even if a device has not disconnected
    // within the bound.
    thread_.wait();
    // Deleted after the thread has ended, so nothing can be running in the stack any more.
    delete stack_;
}

QtBleStack &QtBleCentral::stack()
{
    // Started on first use: a central that is never used starts no thread
    // and never wakes the platform's Bluetooth stack.
    if (stack_)
        return *stack_;
    // Created without a parent, because Qt does not move an object that has one to another thread.
    stack_ = new QtBleStack;
    // Every report is handed over through this central's event loop, and
    // dropped once this central is gone.
    const auto handOn = [this](auto call) { QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection); };
    // The handler is looked up on delivery, not when the report is made, so one removed in the
    // meantime is not called.
    stack_->onScanResult = [this, handOn](const BleScanResult &result) {
        handOn([this, result] {
            if (scanResultHandler_)
                scanResultHandler_(result);
        });
    };
    stack_->onValue = [this, handOn](const QString &deviceId, const QString &characteristicUuid,
                                     const QByteArray &value) {
        handOn([this, deviceId, characteristicUuid, value] {
            if (valueChangeHandler_)
                valueChangeHandler_(deviceId, characteristicUuid, value);
        });
    };
    stack_->onLost = [this, handOn](const QString &deviceId) {
        handOn([this, deviceId] {
            if (connectionLostHandler_)
                connectionLostHandler_(deviceId);
        });
    };
    stack_->onWriteRefused = [this, handOn](const QString &deviceId, const QString &reason) {
        handOn([this, deviceId, reason] {
            if (writeRefusedHandler_)
                writeRefusedHandler_(deviceId, reason);
        });
    };
    // The central keeps its own copy of each MTU, which lets negotiatedMtu() answer without
    // waiting for the stack.
    stack_->onMtu = [this, handOn](const QString &deviceId, std::optional<int> mtu) {
        handOn([this, deviceId, mtu] {
            if (mtu)
                mtus_.insert(deviceId, *mtu);
            else
                mtus_.remove(deviceId);
        });
    };
    // Moved and started after the handlers are set; from here on the stack is reached through
    // queued calls.
    stack_->moveToThread(&thread_);
    thread_.start();
    return *stack_;
}

// Runs `work` on the stack's thread and returns at once with a future for its outcome. Calls are
// queued, so their work begins in the order they were made, though an earlier one may still be
// waiting when the next begins.
template <typename T, typename Work> QFuture<T> QtBleCentral::onStack(Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QtBleStack *target = &stack();
    QMetaObject::invokeMethod(target, [target, work = std::move(work), promise] {
        handOver<T>(work(*target), target, promise);
    });
    return promise->future();
}

void QtBleCentral::setScanResultHandler(ScanResultHandler handler)
{
    // Replaced on the central's thread without telling the stack; reports already queued go to the
    // new handler.
    scanResultHandler_ = std::move(handler);
}

QFuture<void> QtBleCentral::startScan(const BleScanFilter &filter)
{
    return onStack<void>([filter](QtBleStack &stack) { return stack.startScan(filter); });
}

QFuture<void> QtBleCentral::stopScan()
{
    return onStack<void>([](QtBleStack &stack) {
        // The future ends once the stop has been passed to the agent.
        stack.stopScan();
        return readyFuture();
    });
}

QFuture<void> QtBleCentral::connectDevice(const QString &deviceId)
{
    return onStack<void>([deviceId](QtBleStack &stack) { return stack.connectDevice(deviceId); });
}

QFuture<QList<GattService>> QtBleCentral::discoverServices(const QString &deviceId)
{
    return onStack<QList<GattService>>([deviceId](QtBleStack &stack) { return stack.discoverServices(deviceId); });
}

void QtBleCentral::setValueChangeHandler(ValueChangeHandler handler)
{
    valueChangeHandler_ = std::move(handler);
}

QFuture<void> QtBleCentral::subscribe(const QString &deviceId, const QString &serviceUuid,
                                      const QString &characteristicUuid)
{
    return onStack<void>([deviceId, serviceUuid, characteristicUuid](QtBleStack &stack) {
        return stack.subscribe(deviceId, serviceUuid, characteristicUuid);
    });
}

QFuture<void> QtBleCentral::write(const QString &deviceId, const QString &serviceUuid,
                                  const QString &characteristicUuid, const QByteArray &bytes, bool withoutResponse)
{
    // Everything is captured by value, because the caller's arguments may be gone when the stack
    // gets to the write.
    return onStack<void>([=](QtBleStack &stack) {
        return stack.write(deviceId, serviceUuid, characteristicUuid, bytes, withoutResponse);
    });
}

QFuture<void> QtBleCentral::disconnectDevice(const QString &deviceId)
{
    // Forgotten here at once, so negotiatedMtu() gives no old value while the request is on its
    // way.
    mtus_.remove(deviceId);
    return onStack<void>([deviceId](QtBleStack &stack) {
        stack.dropConnection(deviceId);
        // Finished as soon as closing has begun; the link itself may take a little longer to go
        // down.
        return readyFuture();
    });
}

void QtBleCentral::setConnectionLostHandler(ConnectionLostHandler handler)
{
    connectionLostHandler_ = std::move(handler);
}

void QtBleCentral::setWriteRefusedHandler(WriteRefusedHandler handler)
{
    writeRefusedHandler_ = std::move(handler);
}

std::optional<int> QtBleCentral::negotiatedMtu(const QString &deviceId) const
{
    // Filled by queued reports, so a new MTU shows up once the event loop has delivered it.
    const auto found = mtus_.constFind(deviceId);
    return found == mtus_.cend() ? std::nullopt : std::optional(*found);
}
