#pragma once

#include "ble/ble_central.h"
#include "model/records.h"

#include <optional>

// What the program calls the services and characteristics a device offers,
// and which of them it sends and receives on unless the user chose.
namespace GattCatalog {

BleService mapBleService(const GattService &service);
BleProps mapProps(const QList<GattProperty> &properties);
QString bleServiceName(const QString &uuid);
QString bleCharName(const QString &uuid);
// The fallback display name: "0x" and the first group of a UUID on the
// Bluetooth base, any other text unchanged.
QString shortUuid(const QString &uuid);

// Fills `tx` and `rx` where they are absent: the UART service first, then one
// service that can do both directions, then anything.
void pickBleChannels(const QList<BleService> &services, std::optional<BleChar> &tx, std::optional<BleChar> &rx);
// The service holding `characteristic`, else the first service.
QString serviceUuidOf(const QList<BleService> &services, const BleChar &characteristic);

} // namespace GattCatalog
