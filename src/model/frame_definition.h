#pragma once

#include "model/enums.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>

// One value carried in a frame. Offsets count from the frame's first byte;
// a negative offset counts from its end (-1 is the last byte).
struct FieldDefinition {
    QString name;
    int offset = 0;
    FieldType type = FieldType::u8;
    ByteOrder order = ByteOrder::little;
    // Of an integer, `bits` bits from bit `firstBit` (0 is the least
    // significant); 0 bits takes the whole integer.
    int firstBit = 0;
    int bits = 0;
    // The value shown is the number read × scale + valueOffset.
    double scale = 1.0;
    double valueOffset = 0.0;
    QString unit;

    friend bool operator==(const FieldDefinition &, const FieldDefinition &) = default;
};

// What a frame of a binary protocol looks like: the bytes it starts with,
// where it ends, the checksum it carries and the values in it.
struct FrameDefinition {
    Q_DECLARE_TR_FUNCTIONS(FrameDefinition)

public:
    static constexpr int maxHeaderBytes = 8;
    static constexpr int maxEndMarkerBytes = 8;
    // A longer frame is not taken as one: its bytes go out as they came.
    static constexpr int maxFrameBytes = 64 * 1024;

    QByteArray header;
    FrameLength length = FrameLength::fixed;
    // FrameLength::fixed: every frame has this many bytes, header included.
    int fixedSize = 8;
    // FrameLength::lengthField: a 1, 2 or 4 byte unsigned number at
    // `lengthOffset` that, plus `lengthAdjust`, gives the bytes after the
    // field or the whole frame.
    int lengthOffset = 0;
    int lengthSize = 1;
    ByteOrder lengthOrder = ByteOrder::little;
    LengthCounts lengthCounts = LengthCounts::payload;
    int lengthAdjust = 0;
    // FrameLength::endMarker: the frame ends with these bytes (1 to 8).
    QByteArray endMarker;
    // The checksum over the bytes `checksumFrom` to `checksumTo` (both
    // included; negative from the end), stored at `checksumAt`.
    CrcMode checksum = CrcMode::none;
    int checksumFrom = 0;
    int checksumTo = -3;
    int checksumAt = -2;
    ByteOrder checksumOrder = ByteOrder::little;
    QList<FieldDefinition> fields;

    // Why frames cannot be cut by this definition, or nothing when they can.
    std::optional<QString> validate() const;
    // The fewest bytes a frame can have: the header, the length field and
    // the end marker all fit in it.
    int minimumSize() const;

    friend bool operator==(const FrameDefinition &, const FrameDefinition &) = default;
};
