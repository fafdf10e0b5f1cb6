#pragma once

#include "model/records.h"

#include <QList>
#include <QString>

#include <optional>

// What the advertising data dialog shows of a device and copies as text: the AD
// structures of its payloads with each one decoded, or, when the central gave no
// raw bytes, rows rebuilt from the parsed fields.
namespace AdvReport {

// One table row. `units` are the structure's data bytes; a row rebuilt from a
// name holds its UTF-16 code units, which may exceed a byte.
struct AdRow {
    int type = 0;
    QList<int> units;

    int lengthByte() const { return static_cast<int>(units.size()) + 1; }

    friend bool operator==(const AdRow &, const AdRow &) = default;
};

// The rows of one raw payload, by the AD structure walk.
QList<AdRow> rowsOf(const QByteArray &payload);

// Rows built from `services`, `serviceData`, `manufacturerData` and the name.
QList<AdRow> fallbackRows(const BleDevice &device);

// "Flags", ..., or "Unknown".
QString adTypeName(int type);
// The table's type cell: "Flags(0x001)".
QString adTypeCell(int type);
// The PDU type: "ConnectableUndirected", ..., "Unknown(7)", or "—" when absent.
QString advTypeName(std::optional<int> advType);

// The names of the set bits joined by ", ", or "无标志位".
QString flagText(int flags);
// The "Flags" row under the advertising packet header: from the first Flags
// structure of the advertising payload, "N/A" when there is none.
QString advFlagsText(const QByteArray &advData);

// "0x" and the units as upper-case hex, then for known types a second line
// with their meaning.
QString dataText(const AdRow &row);

// "广播名称": the raw name when there is one, else the display name.
QString broadcastName(const BleDevice &device);

// The text the copy action puts on the clipboard.
QString asText(const BleDevice &device);

} // namespace AdvReport
