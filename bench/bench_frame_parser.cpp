// The frame parser alone: 1,000,000 frames of 16 bytes (AA 55, a 2-byte
// little-endian length, 10 bytes of payload, CRC-16/MODBUS) fed in chunks of
// 4 KiB, cut, and their two fields decoded; then the same bytes cut as
// Modbus RTU would cut a stream of 8-byte requests. Reports frames per second.
#include "codec/crc.h"
#include "codec/frame_fields.h"
#include "codec/frame_parser.h"
#include "codec/modbus_cutters.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int frameCount = 1000000;
constexpr qsizetype chunkBytes = 4096;

FrameDefinition definition()
{
    FrameDefinition d;
    d.header = QByteArray::fromHex("AA55");
    d.length = FrameLength::lengthField;
    d.lengthOffset = 2;
    d.lengthSize = 2;
    d.lengthAdjust = 2;
    d.checksum = CrcMode::crc16Modbus;
    d.checksumFrom = 0;
    d.checksumTo = -3;
    d.checksumAt = -2;
    FieldDefinition temp;
    temp.name = QStringLiteral("temp");
    temp.offset = 4;
    temp.type = FieldType::i16;
    temp.scale = 0.1;
    FieldDefinition rpm;
    rpm.name = QStringLiteral("rpm");
    rpm.offset = 6;
    rpm.type = FieldType::u32;
    d.fields = {temp, rpm};
    return d;
}

QByteArray withCrc(QByteArray frame)
{
    return frame + Crc::compute(CrcMode::crc16Modbus, frame, true).bytes;
}

QByteArray stream(const QByteArray &prefix, int payloadBytes)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(frameCount) * (prefix.size() + payloadBytes + 2));
    for (int i = 0; i < frameCount; ++i) {
        QByteArray frame = prefix;
        for (int b = 0; b < payloadBytes; ++b)
            frame.append(static_cast<char>((i >> (b % 4 * 8)) + b));
        bytes += withCrc(frame);
    }
    return bytes;
}

template <typename Each> void measure(const char *what, FrameCutter &cutter, const QByteArray &bytes, Each each)
{
    QElapsedTimer timer;
    timer.start();
    qint64 frames = 0;
    for (qsizetype at = 0; at < bytes.size(); at += chunkBytes) {
        for (const CutPiece &piece : cutter.push(QByteArrayView(bytes).sliced(at, std::min(chunkBytes, bytes.size() - at)),
                                                 RxTime(at))) {
            if (piece.kind == CutPiece::Kind::frame && piece.checksum == ChecksumVerdict::good) {
                ++frames;
                each(piece);
            }
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%-38s %8lld frames  %6.3f s  %10.0f frames/s  %6.1f MB/s\n", what, static_cast<long long>(frames),
                seconds, frames / seconds, bytes.size() / seconds / 1e6);
}

} // namespace

int main()
{
    const FrameDefinition d = definition();
    const QByteArray framed = stream(QByteArray::fromHex("AA550A00"), 10);
    {
        FrameParser parser(d, std::chrono::milliseconds(25));
        measure("frame definition, cut", parser, framed, [](const CutPiece &) {});
    }
    {
        FrameParser parser(d, std::chrono::milliseconds(25));
        double sum = 0;
        measure("frame definition, cut + 2 fields", parser, framed, [&](const CutPiece &piece) {
            for (const FrameFields::Value &value : FrameFields::decodeAll(d.fields, piece.bytes))
                sum += value.value.value_or(0);
        });
        std::printf("(field sum %.1f)\n", sum);
    }
    {
        // Read holding registers requests: unit 1, function 3, address, quantity.
        ModbusRtuCutter cutter(std::chrono::microseconds(1750), std::chrono::milliseconds(25));
        measure("Modbus RTU, 8-byte requests", cutter, stream(QByteArray::fromHex("0103"), 4), [](const CutPiece &) {});
    }
    return 0;
}
