// Hex text as a user types it, and checksums over any bytes.
#include "codec/crc.h"
#include "codec/hex.h"

#include <cstdint>
#include <cstdlib>

#include "require.h"

namespace {

quint64 leadingValue(const QByteArray &bytes)
{
    quint64 value = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(bytes.size(), 8); ++i)
        value = value << 8 | static_cast<quint8>(bytes.at(i));
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);

    // Whatever parses, formatted again, parses strictly to the same bytes.
    for (const auto &parsed : {Hex::tryParse(text), Hex::parseStrict(text)}) {
        if (parsed)
            require(Hex::parseStrict(Hex::format(*parsed)) == *parsed);
    }

    const bool swap = !bytes.isEmpty() && (bytes.front() & 1);
    for (int mode = 0; mode <= static_cast<int>(CrcMode::crc32); ++mode)
        Crc::compute(static_cast<CrcMode>(mode), bytes, swap);

    const int width = bytes.isEmpty() ? 0 : static_cast<quint8>(bytes.back()) % 9;
    require(Hex::valueBytes(leadingValue(bytes), width, swap).size() == width);
    return 0;
}
