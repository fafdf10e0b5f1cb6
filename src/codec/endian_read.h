#pragma once

#include "model/enums.h"

#include <QByteArrayView>

namespace EndianRead {

// The unsigned number in `bytes` (at most 8 of them) in `order`.
inline quint64 unsignedValue(QByteArrayView bytes, ByteOrder order)
{
    quint64 value = 0;
    const qsizetype count = bytes.size();
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype index = order == ByteOrder::big ? i : count - 1 - i;
        value = (value << 8) | static_cast<quint8>(bytes[index]);
    }
    return value;
}

} // namespace EndianRead
