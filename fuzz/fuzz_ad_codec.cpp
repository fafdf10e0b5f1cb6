// BLE advertising payloads as any device nearby may send them.
#include "codec/ad_codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray payload(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Every section walked lies inside the payload, with its length and type byte.
    qsizetype covered = 0;
    for (const AdSection &section : AdCodec::walk(payload))
        covered += section.data.size() + 2;
    if (covered > payload.size())
        std::abort();
    const ParsedAdv parsed = AdCodec::parse(payload);
    for (const QString &uuid : parsed.serviceUuids)
        AdCodec::expandUuid(uuid);
    AdCodec::expandUuid(QString::fromUtf8(payload));
    return 0;
}
