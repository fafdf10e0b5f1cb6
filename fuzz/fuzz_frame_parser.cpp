// Random frame definitions cutting random bytes: whatever the definition and
// the bytes, every byte leaves once, memory stays bounded, and every frame is
// one the definition describes.
#include "codec/endian_read.h"
#include "codec/frame_fields.h"
#include "codec/frame_parser.h"

#include <cstdint>

#include "cutter_run.h"

namespace {

// Division truncates towards zero: byte 0x80 is -128 and gives -16, 0x7F gives 15, and 0xF9 to
// 0x07 all give 0.
int small(FuzzInput &input)
{
    return static_cast<qint8>(input.next()) / 8; // -16..15
}

// Builds a definition that may well be invalid; the caller validates it. The order of reads
// decides what an input means, so adding or moving one changes what existing inputs test.
FrameDefinition definitionFrom(FuzzInput &input)
{
    FrameDefinition d;
    d.length = static_cast<FrameLength>(input.next() % 3);
    d.header = input.take(input.next() % 9).toByteArray();
    d.fixedSize = 1 + input.next() % 64;
    d.lengthOffset = input.next() % 16;
    // Shifting gives a length field of 1, 2 or 4 bytes.
    d.lengthSize = 1 << (input.next() % 3);
    d.lengthOrder = static_cast<ByteOrder>(input.next() % 2);
    d.lengthCounts = static_cast<LengthCounts>(input.next() % 2);
    d.lengthAdjust = small(input);
    d.endMarker = input.take(1 + input.next() % 8).toByteArray();
    d.checksum = static_cast<CrcMode>(input.next() % 7);
    d.checksumFrom = small(input);
    d.checksumTo = small(input);
    d.checksumAt = small(input);
    d.checksumOrder = static_cast<ByteOrder>(input.next() % 2);
    for (int count = input.next() % 4, i = 0; i < count; ++i) {
        FieldDefinition field;
        field.name = QString::number(i);
        field.offset = small(input);
        field.type = static_cast<FieldType>(input.next() % 10);
        field.order = static_cast<ByteOrder>(input.next() % 2);
        field.firstBit = input.next() % 64;
        // With firstBit up to 63 and up to 64 bits, a field may reach past bit 63, as 60 and 10
        // do.
        field.bits = input.next() % 65;
        // Quarter steps from -4 to 3.75, zero included.
        field.scale = small(input) / 4.0;
        d.fields.append(field);
    }
    return d;
}

// Recomputes from the definition what the parser must have decided, for pieces it labelled as
// frames.
void checkFrame(const FrameDefinition &d, const CutPiece &piece)
{
    const QByteArray &frame = piece.bytes;
    require(frame.size() >= d.minimumSize() && frame.size() <= FrameDefinition::maxFrameBytes);
    require(frame.startsWith(d.header));
    require(piece.checksum == (d.checksum == CrcMode::none ? ChecksumVerdict::none : ChecksumVerdict::good));
    switch (d.length) {
    case FrameLength::fixed: require(frame.size() == d.fixedSize); break;
    case FrameLength::lengthField: {
        // Widened to a signed type before the adjustment, which may be negative.
        const qint64 counted =
            qint64(EndianRead::unsignedValue(QByteArrayView(frame).sliced(d.lengthOffset, d.lengthSize), d.lengthOrder))
            + d.lengthAdjust;
        // With the length field at offset 2, 1 byte long and counting a payload of 5, the frame is
        // 2 + 1 + 5 = 8 bytes; otherwise the counted number is the whole frame.
        require(frame.size() == (d.lengthCounts == LengthCounts::payload ? d.lengthOffset + d.lengthSize + counted : counted));
        break;
    }
    case FrameLength::endMarker: require(frame.endsWith(d.endMarker)); break;
    }
    // A field shows "?" exactly when it has no value.
    for (const FrameFields::Value &value : FrameFields::decodeAll(d.fields, frame))
        require(value.value.has_value() == (value.text != u"?"));
}

} // namespace

// Takes the definition first, then up to 8 plan bytes and a repeat count; what is left is the
// stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const FrameDefinition definition = definitionFrom(input);
    const QByteArrayView plan = input.take(8);
    // Repeating the bytes makes streams longer than the fuzzer's inputs.
    const int repeats = 1 + input.next() % 16;
    const QByteArray stream = input.rest().toByteArray().repeated(repeats);
    if (definition.validate())
        return 0;
    // The plan holds 0 to 8 bytes, so the timeout varies from 1 to 9 ms.
    FrameParser parser(definition, std::chrono::milliseconds(1 + plan.size()));
    for (const CutPiece &piece : runCutter(parser, stream, plan, 2 * FrameDefinition::maxFrameBytes)) {
        require(piece.bytes.size() <= FrameDefinition::maxFrameBytes);
        if (piece.kind == CutPiece::Kind::frame)
            checkFrame(definition, piece);
    }
    return 0;
}
