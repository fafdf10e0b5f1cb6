/*
 * Turns the services a device reports into the program's own records and picks the characteristics
 * to send and receive on. mapBleService combines the name lookups with mapProps; pickBleChannels
 * and serviceUuidOf then work on a list of such records. The only state is the two name tables,
 * built on first use and unchanged afterwards.
 */
#include "ble/gatt_catalog.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace GattCatalog {

// Keeps the order the characteristics were reported in, which matters later: pickBleChannels takes
// the first that fits. The UUID text is kept as it came, upper or lower case.
BleService mapBleService(const GattService &service)
{
    BleService mapped{service.uuid, bleServiceName(service.uuid), {}};
    for (const GattCharacteristic &characteristic : service.characteristics)
        mapped.chars.append({characteristic.uuid, bleCharName(characteristic.uuid), mapProps(characteristic.properties)});
    return mapped;
}

BleProps mapProps(const QList<GattProperty> &properties)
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
        // These set no flag, so a characteristic with nothing else maps to an empty set. Listing
        // them instead of using a default lets the compiler warn when GattProperty gains a value.
        case GattProperty::broadcast:
        case GattProperty::authenticatedSignedWrites:
        case GattProperty::extendedProperties:
            break;
        }
    }
    return props;
}

QString bleServiceName(const QString &uuid)
{
    // Translated on each lookup, so the names follow the language in use.
    static const QHash<QString, const char *> names{
        {QStringLiteral("6E400001-B5A3-F393-E0A9-E50E24DCCA9E"), "Nordic UART Service"},
        {QStringLiteral("0000FFE0-0000-1000-8000-00805F9B34FB"), QT_TRANSLATE_NOOP("GattCatalog", "HM-10 透传服务")},
        {QStringLiteral("0000180F-0000-1000-8000-00805F9B34FB"), QT_TRANSLATE_NOOP("GattCatalog", "电池服务")},
        {QStringLiteral("0000180A-0000-1000-8000-00805F9B34FB"), QT_TRANSLATE_NOOP("GattCatalog", "设备信息")},
        {QStringLiteral("00001800-0000-1000-8000-00805F9B34FB"), QT_TRANSLATE_NOOP("GattCatalog", "通用访问")},
        {QStringLiteral("00001801-0000-1000-8000-00805F9B34FB"), QT_TRANSLATE_NOOP("GattCatalog", "通用属性")},
    };
    // The keys are upper case, so the UUID is raised to match; Qt writes UUIDs in lower case. An
    // unknown UUID yields a null pointer, which selects the fallback.
    const char *name = names.value(uuid.toUpper());
    return name ? QCoreApplication::translate("GattCatalog", name) : GattCatalog::shortUuid(uuid);
}

QString bleCharName(const QString &uuid)
{
    static const QHash<QString, const char *> names{
        {QStringLiteral("6E400002-B5A3-F393-E0A9-E50E24DCCA9E"), QT_TRANSLATE_NOOP("GattCatalog", "UART RX（写）")},
        {QStringLiteral("6E400003-B5A3-F393-E0A9-E50E24DCCA9E"), QT_TRANSLATE_NOOP("GattCatalog", "UART TX（通知）")},
        {QStringLiteral("0000FFE1-0000-1000-8000-00805F9B34FB"), QT_TRANSLATE_NOOP("GattCatalog", "透传通道")},
        {QStringLiteral("00002A19-0000-1000-8000-00805F9B34FB"), QT_TRANSLATE_NOOP("GattCatalog", "电量")},
        {QStringLiteral("00002A29-0000-1000-8000-00805F9B34FB"), QT_TRANSLATE_NOOP("GattCatalog", "厂商名称")},
        {QStringLiteral("00002A25-0000-1000-8000-00805F9B34FB"), QT_TRANSLATE_NOOP("GattCatalog", "序列号")},
    };
    const char *name = names.value(uuid.toUpper());
    return name ? QCoreApplication::translate("GattCatalog", name) : GattCatalog::shortUuid(uuid);
}

QString shortUuid(const QString &uuid)
{
    const QStringList parts = uuid.split(u'-');
    if (parts.size() == 5 && parts.first().size() == 4)
        return QStringLiteral("0x") + parts.first();
    return uuid;
}

// A channel already set on entry is never replaced. The three passes go from the most specific
// match to the loosest and fill only what is still absent.
void pickBleChannels(const QList<BleService> &services, std::optional<BleChar> &tx, std::optional<BleChar> &rx)
{
    // Returns a copy, so the choice does not depend on the list staying alive.
    const auto firstWhere = [](const BleService &service, auto predicate) -> std::optional<BleChar> {
        const auto found = std::find_if(service.chars.cbegin(), service.chars.cend(), predicate);
        return found == service.chars.cend() ? std::nullopt : std::optional(*found);
    };
    const auto writable = [](const BleChar &c) { return c.canWrite(); };
    const auto notifiable = [](const BleChar &c) { return c.canNotify(); };

    // The Nordic UART service is what a transparent serial bridge offers.
    for (const BleService &service : services) {
        if (!service.uuid.toUpper().startsWith(u"6E400001"))
            continue;
        if (!tx)
            tx = firstWhere(service, writable);
        if (!rx)
            rx = firstWhere(service, notifiable);
        // A UART service offering one direction fills that one and leaves the other to the passes
        // below.
        if (tx && rx)
            return;
    }
    // Then one service that can do both directions.
    for (const BleService &service : services) {
        const auto serviceTx = firstWhere(service, writable);
        const auto serviceRx = firstWhere(service, notifiable);
        // The service must offer both directions even when one channel is already chosen. With tx
        // set by the user, rx comes from the first such service, which need not be the one holding
        // tx.
        if (serviceTx && serviceRx) {
            if (!tx)
                tx = serviceTx;
            if (!rx)
                rx = serviceRx;
            return;
        }
    }
    // Then anything.
    for (const BleService &service : services) {
        // Here tx and rx may come from different services. A direction that no characteristic
        // supports stays absent.
        if (!tx)
            tx = firstWhere(service, writable);
        if (!rx)
            rx = firstWhere(service, notifiable);
    }
}

QString serviceUuidOf(const QList<BleService> &services, const BleChar &characteristic)
{
    for (const BleService &service : services) {
        // Compares whole records, so when two services hold equal characteristics the first
        // service is returned.
        if (service.chars.contains(characteristic))
            return service.uuid;
    }
    // An empty service list gives a null string, so callers must expect one.
    return services.isEmpty() ? QString() : services.first().uuid;
}

} // namespace GattCatalog
