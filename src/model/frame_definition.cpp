#include "model/frame_definition.h"

#include <QSet>

#include <algorithm>

namespace {

// A span of `width` bytes at `offset` (negative from the end) in every frame
// of `size` bytes, or, when frames vary, in any frame it could be in at all.
bool spanFits(int offset, int width, std::optional<int> size)
{
    if (offset >= 0)
        return offset + width <= size.value_or(FrameDefinition::maxFrameBytes);
    return offset + width <= 0 && -offset <= size.value_or(FrameDefinition::maxFrameBytes);
}

// Offsets put in one frame so that they compare: against the fixed size, or,
// when frames vary, as they are if all count from the same end. False when
// their order depends on the frame.
bool comparable(std::optional<int> size, std::initializer_list<int *> offsets)
{
    if (size) {
        for (int *offset : offsets)
            *offset = *offset < 0 ? *size + *offset : *offset;
        return true;
    }
    return std::all_of(offsets.begin(), offsets.end(), [](int *o) { return *o < 0; })
           || std::none_of(offsets.begin(), offsets.end(), [](int *o) { return *o < 0; });
}

std::optional<QString> checksumProblem(const FrameDefinition &d, std::optional<int> size)
{
    if (d.checksum == CrcMode::none)
        return std::nullopt;
    const int valueWidth = width(d.checksum);
    int from = d.checksumFrom;
    int to = d.checksumTo;
    if (!spanFits(from, 1, size) || !spanFits(to, 1, size) || (comparable(size, {&from, &to}) && from > to))
        return FrameDefinition::tr("校验范围超出帧");
    if (!spanFits(d.checksumAt, valueWidth, size))
        return FrameDefinition::tr("校验值的位置超出帧");
    // A value among the bytes it checks would have to contain itself.
    int at = d.checksumAt;
    int last = d.checksumAt + valueWidth - 1;
    from = d.checksumFrom;
    to = d.checksumTo;
    if (comparable(size, {&from, &to, &at, &last}) && at <= to && last >= from)
        return FrameDefinition::tr("校验值落在它所校验的字节之中");
    return std::nullopt;
}

std::optional<QString> fieldProblem(const FieldDefinition &field, std::optional<int> size)
{
    if (field.name.trimmed().isEmpty())
        return FrameDefinition::tr("每个字段都要有名称");
    if (field.bits != 0) {
        if (!isInteger(field.type))
            return FrameDefinition::tr("字段「%1」是浮点数，不能只取其中几位").arg(field.name);
        if (field.firstBit < 0 || field.bits < 0 || field.firstBit + field.bits > 8 * width(field.type))
            return FrameDefinition::tr("字段「%1」所取的位超出 %2").arg(field.name, label(field.type));
    }
    if (!spanFits(field.offset, width(field.type), size))
        return FrameDefinition::tr("字段「%1」超出帧").arg(field.name);
    return std::nullopt;
}

} // namespace

int FrameDefinition::minimumSize() const
{
    switch (length) {
    case FrameLength::fixed: return fixedSize;
    case FrameLength::lengthField: return std::max<int>(header.size(), lengthOffset + lengthSize);
    case FrameLength::endMarker: return header.size() + endMarker.size();
    }
    return 0;
}

std::optional<QString> FrameDefinition::validate() const
{
    if (header.size() > maxHeaderBytes)
        return tr("帧头最多 %1 个字节").arg(maxHeaderBytes);
    switch (length) {
    case FrameLength::fixed:
        if (fixedSize < 1 || fixedSize > maxFrameBytes)
            return tr("固定长度须在 1 到 %1 字节之间").arg(maxFrameBytes);
        if (header.size() > fixedSize)
            return tr("帧头比固定长度还长");
        break;
    case FrameLength::lengthField:
        if (lengthSize != 1 && lengthSize != 2 && lengthSize != 4)
            return tr("长度字段须为 1、2 或 4 个字节");
        if (lengthOffset < 0 || lengthOffset + lengthSize > maxFrameBytes)
            return tr("长度字段超出帧");
        break;
    case FrameLength::endMarker:
        if (endMarker.isEmpty() || endMarker.size() > maxEndMarkerBytes)
            return tr("结束标记须为 1 到 %1 个字节").arg(maxEndMarkerBytes);
        break;
    }
    // Only a fixed size says where every offset lands; other frames are
    // checked against what any frame could hold.
    const std::optional<int> size = length == FrameLength::fixed ? std::optional<int>(fixedSize) : std::nullopt;
    if (auto problem = checksumProblem(*this, size))
        return problem;
    QSet<QString> names;
    for (const FieldDefinition &field : fields) {
        if (auto problem = fieldProblem(field, size))
            return problem;
        if (names.contains(field.name))
            return tr("字段名「%1」重复").arg(field.name);
        names.insert(field.name);
    }
    return std::nullopt;
}
