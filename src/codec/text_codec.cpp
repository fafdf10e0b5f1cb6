#include "codec/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace TextCodec {

namespace {

constexpr char16_t replacement = 0xFFFD;

bool between(uchar byte, uchar low, uchar high)
{
    return byte >= low && byte <= high;
}

// The length of the UTF-8 character at the start of `bytes` (well-formed
// sequences only: no overlong forms, surrogates or values past U+10FFFF);
// 0 when the bytes end inside one, -1 when the first byte starts none.
int utf8Length(const uchar *bytes, qsizetype available)
{
    const uchar lead = bytes[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    uchar secondLow = 0x80;
    uchar secondHigh = 0xBF;
    if (between(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (between(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0)
            secondLow = 0xA0;
        else if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (between(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0)
            secondLow = 0x90;
        else if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (i >= available)
            return 0;
        if (i == 1 ? !between(bytes[i], secondLow, secondHigh) : !between(bytes[i], 0x80, 0xBF))
            return -1;
    }
    return length;
}

// The same for GB18030: one byte up to 0x7F, two bytes from a lead 81..FE,
// or four bytes alternating lead and digit ranges.
int gb18030Length(const uchar *bytes, qsizetype available)
{
    const uchar lead = bytes[0];
    if (lead < 0x80)
        return 1;
    if (!between(lead, 0x81, 0xFE))
        return -1;
    if (available < 2)
        return 0;
    const uchar second = bytes[1];
    if (between(second, 0x40, 0x7E) || between(second, 0x80, 0xFE))
        return 2;
    if (!between(second, 0x30, 0x39))
        return -1;
    if (available < 3)
        return 0;
    if (!between(bytes[2], 0x81, 0xFE))
        return -1;
    if (available < 4)
        return 0;
    return between(bytes[3], 0x30, 0x39) ? 4 : -1;
}

int charLength(const uchar *bytes, qsizetype available, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::gb18030: return gb18030Length(bytes, available);
    case TextEncoding::utf8:
    case TextEncoding::ascii: break;
    }
    return utf8Length(bytes, available);
}

// One converter per thread and encoding: opening one is costly, and exports
// may run beside the window's thread. A byte-order mark is a character like
// any other: dropped only at the start of a piece, the same bytes would read
// differently when they arrive in two pieces.
QStringDecoder &decoderFor(TextEncoding encoding)
{
    constexpr auto flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    if (encoding == TextEncoding::gb18030) {
        thread_local QStringDecoder gb18030("GB18030", flags);
        return gb18030;
    }
    thread_local QStringDecoder utf8(QStringDecoder::Utf8, flags);
    return utf8;
}

// The length of the run of ASCII bytes at the start of `data`, eight at a time
// where it can: received text is mostly ASCII.
qsizetype asciiRun(const uchar *data, qsizetype size)
{
    constexpr quint64 highBits = 0x8080808080808080ULL;
    qsizetype pos = 0;
    for (quint64 word; pos + 8 <= size; pos += 8) {
        std::memcpy(&word, data + pos, 8);
        if (word & highBits)
            break;
    }
    while (pos < size && data[pos] < 0x80)
        ++pos;
    return pos;
}

// Runs of whole characters go through the converter; every byte outside them
// becomes one replacement character.
QString decodeWhole(QByteArrayView bytes, TextEncoding encoding)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    if (asciiRun(data, size) == size)
        return QString::fromLatin1(bytes);
    QStringDecoder &decoder = decoderFor(encoding);
    QString out;
    out.reserve(size);
    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype runStart = pos;
        for (int length; pos < size;) {
            pos += asciiRun(data + pos, size - pos);
            if (pos == size || (length = charLength(data + pos, size - pos, encoding)) <= 0)
                break;
            pos += length;
        }
        if (pos > runStart)
            out += QString(decoder.decode(bytes.sliced(runStart, pos - runStart)));
        if (pos < size) {
            out += QChar(replacement);
            ++pos;
        }
    }
    return out;
}

// Where to cut UTF-8 before `limit`: UTF-8 finds its character starts by
// itself, so only the character holding the last byte before the cut matters.
// Every byte that is not a continuation byte starts a character or stands alone.
qsizetype utf8CutBefore(const uchar *data, qsizetype size, qsizetype limit)
{
    qsizetype start = limit - 1;
    while (start > 0 && limit - start < 4 && (data[start] & 0xC0) == 0x80)
        --start;
    const int length = utf8Length(data + start, size - start);
    // A character running past the cut, or unfinished at the end, moves to the next piece.
    const bool split = length == 0 || (length > 0 && start + length > limit);
    return split && start > 0 ? start : limit;
}

void appendShown(QString &out, char16_t unit)
{
    switch (unit) {
    case u'\t': out += QStringLiteral("\\t"); return;
    case u'\n': out += QStringLiteral("\\n"); return;
    case u'\r': out += QStringLiteral("\\r"); return;
    default: break;
    }
    const bool control = unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
    out += (control || unit == replacement) ? QChar(u'.') : QChar(unit);
}

} // namespace

QString display(QByteArrayView bytes, TextEncoding encoding)
{
    QString out;
    out.reserve(bytes.size());
    if (encoding == TextEncoding::ascii) {
        for (const char c : bytes) {
            const auto byte = static_cast<uchar>(c);
            appendShown(out, byte < 0x80 ? byte : replacement);
        }
        return out;
    }
    for (const QChar unit : decodeWhole(bytes, encoding))
        appendShown(out, unit.unicode());
    return out;
}

QString decode(QByteArrayView bytes, TextEncoding encoding)
{
    return decodeWhole(bytes, encoding);
}

QByteArray encode(const QString &text, TextEncoding encoding)
{
    if (encoding != TextEncoding::gb18030)
        return text.toUtf8();
    thread_local QStringEncoder gb18030("GB18030", QStringEncoder::Flag::Stateless);
    return gb18030.encode(text);
}

qsizetype cutBefore(QByteArrayView bytes, qsizetype limit, TextEncoding encoding)
{
    limit = std::min(limit, bytes.size());
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    if (encoding == TextEncoding::ascii || limit == 0)
        return limit;
    if (encoding == TextEncoding::utf8)
        return utf8CutBefore(data, bytes.size(), limit);
    // GB18030 has trail bytes in the lead range: its characters are found from the start.
    qsizetype pos = 0;
    while (pos < limit) {
        pos += asciiRun(data + pos, limit - pos);
        if (pos == limit)
            break;
        const qsizetype available = bytes.size() - pos;
        const int length = charLength(data + pos, available, encoding);
        // A stray byte stands alone; an unfinished character takes the rest.
        const qsizetype step = length > 0 ? length : length < 0 ? 1 : available + 1;
        if (pos + step > limit)
            break;
        pos += step;
    }
    return pos > 0 ? pos : limit;
}

qsizetype unfinishedTail(QByteArrayView bytes, TextEncoding encoding)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    if (encoding == TextEncoding::ascii || size == 0)
        return 0;
    qsizetype start = size - 1;
    if (encoding == TextEncoding::utf8) {
        while (start > 0 && size - start < 4 && (data[start] & 0xC0) == 0x80)
            --start;
        return utf8Length(data + start, size - start) == 0 ? size - start : 0;
    }
    // GB18030 trail bytes look like lead bytes: walk the characters from the start.
    qsizetype pos = 0;
    while (pos < size) {
        pos += asciiRun(data + pos, size - pos);
        if (pos == size)
            break;
        const int length = charLength(data + pos, size - pos, encoding);
        if (length == 0)
            return size - pos;
        pos += length > 0 ? length : 1;
    }
    return 0;
}

} // namespace TextCodec
