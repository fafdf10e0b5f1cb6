#include "support/fake_bluez.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMap>
#include <QTimer>

using InterfaceList = QMap<QString, QVariantMap>;
using ManagedObjectList = QMap<QDBusObjectPath, InterfaceList>;

namespace {

const QString adapterPath = QStringLiteral("/org/bluez/hci0");
const QString objectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString introspectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString adapter1 = QStringLiteral("org.bluez.Adapter1");
const QString device1 = QStringLiteral("org.bluez.Device1");
const QString gattService1 = QStringLiteral("org.bluez.GattService1");
const QString gattCharacteristic1 = QStringLiteral("org.bluez.GattCharacteristic1");
const QString gattDescriptor1 = QStringLiteral("org.bluez.GattDescriptor1");
const QString clientConfigUuid = QStringLiteral("00002902-0000-1000-8000-00805f9b34fb");

const char busConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

QString devicePath(const QString &address)
{
    return adapterPath + QStringLiteral("/dev_") + QString(address).replace(u':', u'_');
}

QString hexHandle(int handle)
{
    return QStringLiteral("%1").arg(handle, 4, 16, QLatin1Char('0'));
}

} // namespace

// The object tree of org.bluez and the device behaviour behind it. Lives and
// answers on the fake's own thread only.
class FakeBluezObjects : public QDBusVirtualObject {
public:
    QDBusConnection bus;
    ManagedObjectList objects;
    // Knobs and records.
    int connectFailures = 0;
    QString connectFailure;
    bool neverResolve = false;
    int writeDelayMs = 0;
    QString writeRefusal;
    bool dropOnStartNotify = false;
    int dropAfterResolveMs = -1;
    bool holdStartNotify = false;
    int objectListingDelayMs = 0;
    bool silent = false;
    QList<QDBusMessage> unanswered;
    // Acknowledged writes not yet answered reach the device with the answer;
    // a disconnect before that fails them undelivered.
    struct InFlight {
        int id;
        QDBusMessage message;
        FakeBluez::Write write;
    };
    QList<InFlight> inFlight;
    int inFlightIds = 0;
    int connects = 0;
    int disconnects = 0;
    QList<FakeBluez::Write> writes;

    explicit FakeBluezObjects(const QDBusConnection &connection) : bus(connection)
    {
        objects[QDBusObjectPath(adapterPath)][adapter1] = {
            {QStringLiteral("Address"), QStringLiteral("00:1A:7D:DA:71:13")},
            {QStringLiteral("AddressType"), QStringLiteral("public")},
            {QStringLiteral("Name"), QStringLiteral("fake")},
            {QStringLiteral("Alias"), QStringLiteral("fake")},
            {QStringLiteral("Powered"), true},
            {QStringLiteral("Discoverable"), false},
            {QStringLiteral("Pairable"), true},
            {QStringLiteral("Discovering"), false},
            {QStringLiteral("UUIDs"), QStringList()},
        };
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        // Qt may deliver on its bus thread; the tree is only touched here.
        QMetaObject::invokeMethod(this, [this, message] {
            if (silent)
                unanswered << message;
            else
                dispatch(message);
        });
        return true;
    }

    void addDevice(const FakeBluez::Device &device)
    {
        const QString path = devicePath(device.address);
        // A device described again replaces what was there, GATT objects included.
        objects.removeIf([&](const auto &entry) {
            return entry.key().path() == path || entry.key().path().startsWith(path + u'/');
        });
        QStringList uuids;
        for (const auto &service : device.services)
            uuids << service.uuid;
        QString alias = device.address;
        QVariantMap props{
            {QStringLiteral("Address"), device.address},
            {QStringLiteral("AddressType"), QStringLiteral("random")},
            {QStringLiteral("Alias"), device.name.isEmpty() ? alias.replace(u':', u'-') : device.name},
            {QStringLiteral("Adapter"), QVariant::fromValue(QDBusObjectPath(adapterPath))},
            {QStringLiteral("Paired"), false},
            {QStringLiteral("Trusted"), false},
            {QStringLiteral("Blocked"), false},
            {QStringLiteral("LegacyPairing"), false},
            {QStringLiteral("Connected"), false},
            {QStringLiteral("ServicesResolved"), false},
            {QStringLiteral("RSSI"), QVariant::fromValue(qint16(-52))},
            {QStringLiteral("UUIDs"), uuids},
        };
        if (!device.name.isEmpty())
            props.insert(QStringLiteral("Name"), device.name);
        objects[QDBusObjectPath(path)][device1] = props;

        // Handles numbered as a GATT database would number them.
        int handle = 0x000a;
        for (const auto &service : device.services) {
            const QString servicePath = path + QStringLiteral("/service") + hexHandle(handle++);
            objects[QDBusObjectPath(servicePath)][gattService1] = {
                {QStringLiteral("UUID"), service.uuid},
                {QStringLiteral("Primary"), true},
                {QStringLiteral("Device"), QVariant::fromValue(QDBusObjectPath(path))},
                {QStringLiteral("Includes"), QVariant::fromValue(QList<QDBusObjectPath>())},
            };
            for (const auto &characteristic : service.characteristics) {
                const QString charPath = servicePath + QStringLiteral("/char") + hexHandle(handle++);
                ++handle; // the value handle
                objects[QDBusObjectPath(charPath)][gattCharacteristic1] = {
                    {QStringLiteral("UUID"), characteristic.uuid},
                    {QStringLiteral("Service"), QVariant::fromValue(QDBusObjectPath(servicePath))},
                    {QStringLiteral("Flags"), characteristic.flags},
                    {QStringLiteral("Value"), QByteArray()},
                    {QStringLiteral("Notifying"), false},
                };
                if (characteristic.flags.contains(QStringLiteral("notify"))
                    || characteristic.flags.contains(QStringLiteral("indicate"))) {
                    const QString descPath = charPath + QStringLiteral("/desc") + hexHandle(handle++);
                    objects[QDBusObjectPath(descPath)][gattDescriptor1] = {
                        {QStringLiteral("UUID"), clientConfigUuid},
                        {QStringLiteral("Characteristic"), QVariant::fromValue(QDBusObjectPath(charPath))},
                        {QStringLiteral("Value"), QByteArray()},
                    };
                }
            }
        }
    }

    void setProperties(const QString &path, const QString &interface, const QVariantMap &changed)
    {
        QVariantMap &props = objects[QDBusObjectPath(path)][interface];
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            props.insert(it.key(), it.value());
        QDBusMessage signal = QDBusMessage::createSignal(path, properties, QStringLiteral("PropertiesChanged"));
        signal << interface << changed << QStringList();
        bus.send(signal);
    }

    void answerHeldMessages()
    {
        silent = false;
        for (const QDBusMessage &message : std::exchange(unanswered, {}))
            dispatch(message);
    }

    void drop(const QString &address)
    {
        failWritesInFlight(address);
        setProperties(devicePath(address), device1,
                      {{QStringLiteral("ServicesResolved"), false}, {QStringLiteral("Connected"), false}});
    }

    // The characteristic object of a device with this UUID.
    QString charPathOf(const QString &address, const QString &uuid) const
    {
        const QString prefix = devicePath(address) + u'/';
        for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            const auto found = it.value().constFind(gattCharacteristic1);
            if (it.key().path().startsWith(prefix) && found != it.value().cend()
                && found->value(QStringLiteral("UUID")).toString().compare(uuid, Qt::CaseInsensitive) == 0)
                return it.key().path();
        }
        return {};
    }

private:
    void failWritesInFlight(const QString &address)
    {
        const QString prefix = devicePath(address) + u'/';
        for (auto it = inFlight.begin(); it != inFlight.end();) {
            if (it->message.path().startsWith(prefix)) {
                refuse(it->message, QStringLiteral("Not connected"));
                it = inFlight.erase(it);
            } else {
                ++it;
            }
        }
    }

    QString addressOf(const QString &path) const
    {
        const QString device = path.section(u'/', 0, 4);
        return objects.value(QDBusObjectPath(device)).value(device1).value(QStringLiteral("Address")).toString();
    }

    void reply(const QDBusMessage &message, const QList<QVariant> &arguments = {})
    {
        bus.send(message.createReply(arguments));
    }

    void refuse(const QDBusMessage &message, const QString &text)
    {
        bus.send(message.createErrorReply(QStringLiteral("org.bluez.Error.Failed"), text));
    }

    void dispatch(const QDBusMessage &message)
    {
        const QString path = message.path();
        const QString interface = message.interface();
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();

        if (interface == introspectable) {
            reply(message, {QStringLiteral("<node/>")});
        } else if (interface == objectManager && member == QStringLiteral("GetManagedObjects")) {
            // The listing as it is when asked, answered late when so set.
            const ManagedObjectList listing = objects;
            if (objectListingDelayMs > 0)
                QTimer::singleShot(objectListingDelayMs, this,
                                   [this, message, listing] { reply(message, {QVariant::fromValue(listing)}); });
            else
                reply(message, {QVariant::fromValue(listing)});
        } else if (interface == properties) {
            handleProperties(message, path, member, args);
        } else if (interface == adapter1) {
            if (member == QStringLiteral("StartDiscovery") || member == QStringLiteral("StopDiscovery"))
                setProperties(path, adapter1, {{QStringLiteral("Discovering"), member == QStringLiteral("StartDiscovery")}});
            reply(message);
        } else if (interface == device1) {
            handleDevice(message, path, member);
        } else if (interface == gattCharacteristic1) {
            handleCharacteristic(message, path, member, args);
        } else if (interface == gattDescriptor1) {
            reply(message, member == QStringLiteral("ReadValue") ? QList<QVariant>{QByteArray()} : QList<QVariant>{});
        } else {
            bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
        }
    }

    void handleProperties(const QDBusMessage &message, const QString &path, const QString &member,
                          const QList<QVariant> &args)
    {
        const QVariantMap props = objects.value(QDBusObjectPath(path)).value(args.value(0).toString());
        if (member == QStringLiteral("GetAll")) {
            reply(message, {props});
        } else if (member == QStringLiteral("Get")) {
            const QString name = args.value(1).toString();
            if (props.contains(name))
                reply(message, {QVariant::fromValue(QDBusVariant(props.value(name)))});
            else
                bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), name));
        } else if (member == QStringLiteral("Set")) {
            setProperties(path, args.value(0).toString(),
                          {{args.value(1).toString(), qvariant_cast<QDBusVariant>(args.value(2)).variant()}});
            reply(message);
        }
    }

    void handleDevice(const QDBusMessage &message, const QString &path, const QString &member)
    {
        if (member == QStringLiteral("Connect")) {
            ++connects;
            if (connectFailures > 0) {
                --connectFailures;
                refuse(message, connectFailure);
                return;
            }
            reply(message);
            setProperties(path, device1, {{QStringLiteral("Connected"), true}});
            if (!neverResolve)
                setProperties(path, device1, {{QStringLiteral("ServicesResolved"), true}});
            if (dropAfterResolveMs >= 0) {
                const QString address = addressOf(path);
                QTimer::singleShot(dropAfterResolveMs, this, [this, address] { drop(address); });
            }
        } else if (member == QStringLiteral("Disconnect")) {
            ++disconnects;
            failWritesInFlight(addressOf(path));
            reply(message);
            setProperties(path, device1,
                          {{QStringLiteral("ServicesResolved"), false}, {QStringLiteral("Connected"), false}});
        } else {
            reply(message);
        }
    }

    void handleCharacteristic(const QDBusMessage &message, const QString &path, const QString &member,
                              const QList<QVariant> &args)
    {
        const QVariantMap props = objects.value(QDBusObjectPath(path)).value(gattCharacteristic1);
        if (member == QStringLiteral("ReadValue")) {
            reply(message, {props.value(QStringLiteral("Value")).toByteArray()});
        } else if (member == QStringLiteral("WriteValue")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(1));
            const bool command = options.value(QStringLiteral("type")).toString() == QStringLiteral("command");
            const FakeBluez::Write write{props.value(QStringLiteral("UUID")).toString(), args.value(0).toByteArray(),
                                         command};
            if (!writeRefusal.isEmpty()) {
                writes.append(write);
                refuse(message, writeRefusal);
            } else if (writeDelayMs > 0 && !command) {
                const int id = ++inFlightIds;
                inFlight.append({id, message, write});
                QTimer::singleShot(writeDelayMs, this, [this, id] {
                    for (qsizetype i = 0; i < inFlight.size(); ++i) {
                        if (inFlight.at(i).id == id) {
                            const InFlight answered = inFlight.takeAt(i);
                            writes.append(answered.write);
                            reply(answered.message);
                            return;
                        }
                    }
                });
            } else {
                writes.append(write);
                reply(message);
            }
        } else if (member == QStringLiteral("StartNotify")) {
            if (holdStartNotify)
                return;
            if (dropOnStartNotify) {
                drop(addressOf(path));
                refuse(message, QStringLiteral("Not connected"));
                return;
            }
            setProperties(path, gattCharacteristic1, {{QStringLiteral("Notifying"), true}});
            reply(message);
        } else {
            reply(message);
        }
    }
};

FakeBluez::FakeBluez()
{
    qDBusRegisterMetaType<InterfaceList>();
    qDBusRegisterMetaType<ManagedObjectList>();
    // Qt D-Bus works a type's signature out the first time it is needed and
    // caches it without a lock; the objects' thread and Qt Bluetooth on this
    // one must not do that at once, so it is done here, before either starts.
    QDBusMetaType::typeToSignature(QMetaType::fromType<ManagedObjectList>());

    QFile config(dir_.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write the bus configuration");
        return;
    }
    config.write(QString::fromLatin1(busConfig).arg(dir_.path()).toUtf8());
    config.close();

    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000)) {
        error_ = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
        return;
    }
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
    }
    const QByteArray address = daemon_.readLine().trimmed();
    if (address.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon gave no address");
        return;
    }
    // Qt Bluetooth reads both when it first looks for the platform's stack.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.64");

    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fake-bluez"));
    if (!bus.isConnected() || !bus.registerService(QStringLiteral("org.bluez"))) {
        error_ = QStringLiteral("cannot own org.bluez on the private bus: ") + bus.lastError().message();
        return;
    }
    objects_ = new FakeBluezObjects(bus);
    if (!bus.registerVirtualObject(QStringLiteral("/"), objects_, QDBusConnection::SubPath))
        error_ = QStringLiteral("cannot serve the object tree");
    thread_.start();
    objects_->moveToThread(&thread_);
}

FakeBluez::~FakeBluez()
{
    if (objects_) {
        QDBusConnection bus = objects_->bus;
        bus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
        QMetaObject::invokeMethod(objects_, [objects = objects_.data()] { delete objects; },
                                  Qt::BlockingQueuedConnection);
    }
    thread_.quit();
    thread_.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-bluez"));
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
}

void FakeBluez::onObjects(const std::function<void(FakeBluezObjects &)> &work) const
{
    if (objects_)
        QMetaObject::invokeMethod(objects_, [this, &work] { work(*objects_); }, Qt::BlockingQueuedConnection);
}

void FakeBluez::addDevice(const Device &device)
{
    onObjects([&](FakeBluezObjects &o) { o.addDevice(device); });
}

void FakeBluez::reset()
{
    onObjects([](FakeBluezObjects &o) {
        o.connectFailures = 0;
        o.neverResolve = false;
        o.writeDelayMs = 0;
        o.writeRefusal.clear();
        o.dropOnStartNotify = false;
        o.dropAfterResolveMs = -1;
        o.holdStartNotify = false;
        o.objectListingDelayMs = 0;
        o.answerHeldMessages();
        o.connects = 0;
        o.disconnects = 0;
        o.writes.clear();
    });
}

void FakeBluez::failConnects(int count, const QString &message)
{
    onObjects([&](FakeBluezObjects &o) {
        o.connectFailures = count;
        o.connectFailure = message;
    });
}

void FakeBluez::neverResolveServices(bool never)
{
    onObjects([&](FakeBluezObjects &o) { o.neverResolve = never; });
}

void FakeBluez::delayWriteReplies(int ms)
{
    onObjects([&](FakeBluezObjects &o) { o.writeDelayMs = ms; });
}

void FakeBluez::refuseWrites(const QString &message)
{
    onObjects([&](FakeBluezObjects &o) { o.writeRefusal = message; });
}

void FakeBluez::dropOnStartNotify(bool drop)
{
    onObjects([&](FakeBluezObjects &o) { o.dropOnStartNotify = drop; });
}

void FakeBluez::dropAfterResolve(int ms)
{
    onObjects([&](FakeBluezObjects &o) { o.dropAfterResolveMs = ms; });
}

void FakeBluez::holdStartNotify(bool hold)
{
    onObjects([&](FakeBluezObjects &o) { o.holdStartNotify = hold; });
}

void FakeBluez::delayObjectListing(int ms)
{
    onObjects([&](FakeBluezObjects &o) { o.objectListingDelayMs = ms; });
}

void FakeBluez::setSilent(bool silent)
{
    onObjects([&](FakeBluezObjects &o) {
        if (silent)
            o.silent = true;
        else
            o.answerHeldMessages();
    });
}

void FakeBluez::drop(const QString &address)
{
    onObjects([&](FakeBluezObjects &o) { o.drop(address); });
}

void FakeBluez::notify(const QString &address, const QString &charUuid, const QByteArray &value)
{
    onObjects([&](FakeBluezObjects &o) {
        o.setProperties(o.charPathOf(address, charUuid), gattCharacteristic1, {{QStringLiteral("Value"), value}});
    });
}

int FakeBluez::connectCalls() const
{
    int count = 0;
    onObjects([&](FakeBluezObjects &o) { count = o.connects; });
    return count;
}

int FakeBluez::disconnectCalls() const
{
    int count = 0;
    onObjects([&](FakeBluezObjects &o) { count = o.disconnects; });
    return count;
}

bool FakeBluez::isConnected(const QString &address) const
{
    bool connected = false;
    onObjects([&](FakeBluezObjects &o) {
        connected = o.objects.value(QDBusObjectPath(devicePath(address)))
                        .value(device1)
                        .value(QStringLiteral("Connected"))
                        .toBool();
    });
    return connected;
}

bool FakeBluez::isDiscovering() const
{
    bool discovering = false;
    onObjects([&](FakeBluezObjects &o) {
        discovering = o.objects.value(QDBusObjectPath(adapterPath))
                          .value(adapter1)
                          .value(QStringLiteral("Discovering"))
                          .toBool();
    });
    return discovering;
}

QList<FakeBluez::Write> FakeBluez::writes() const
{
    QList<Write> result;
    onObjects([&](FakeBluezObjects &o) { result = o.writes; });
    return result;
}
