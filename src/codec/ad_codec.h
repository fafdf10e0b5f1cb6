#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One AD structure of an advertising or scan-response payload.
struct AdSection {
    int type = 0;
    QByteArray data; // the bytes after the type byte

    friend bool operator==(const AdSection &, const AdSection &) = default;
};

// What a payload announces.
struct ParsedAdv {
    std::optional<QString> name;                  // absent when missing, empty or blank
    QStringList serviceUuids;                     // in order of appearance
    QMap<QString, QByteArray> serviceData;        // service UUID -> data
    QMap<int, QByteArray> manufacturerData;       // company identifier -> bytes after it

    friend bool operator==(const ParsedAdv &, const ParsedAdv &) = default;
};

// Decoder of BLE advertising payloads (sequences of AD structures). Pure:
// malformed input yields fewer fields, never an error.
namespace AdCodec {

// AD type codes (Bluetooth assigned numbers) that the program decodes.
enum AdType : int {
    flags = 0x01,
    uuids16Incomplete = 0x02,
    uuids16Complete = 0x03,
    uuids32Incomplete = 0x04,
    uuids32Complete = 0x05,
    uuids128Incomplete = 0x06,
    uuids128Complete = 0x07,
    nameShortened = 0x08,
    nameComplete = 0x09,
    txPower = 0x0A,
    intervalRange = 0x12,
    serviceData16 = 0x16,
    serviceData32 = 0x20,
    serviceData128 = 0x21,
    manufacturerSpecific = 0xFF,
};

// The AD structures in order; stops at a zero length and drops a structure
// that would run past the end.
QList<AdSection> walk(const QByteArray &payload);

ParsedAdv parse(const QByteArray &payload);

// "0x180f" -> "0000180F-0000-1000-8000-00805F9B34FB"; anything that is not a
// 16-bit UUID comes back upper-cased.
QString expandUuid(const QString &uuid);

} // namespace AdCodec
