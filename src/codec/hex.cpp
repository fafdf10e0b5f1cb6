#include "codec/hex.h"

#include <algorithm>

namespace {

// The ECMAScript \s class, which QRegularExpression's \s (ASCII only without
// UCP) does not fully cover.
bool isEcmaSpace(QChar c)
{
    switch (c.unicode()) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0020:
    case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0xFEFF:
        return true;
    default:
        return c.unicode() >= 0x2000 && c.unicode() <= 0x200A;
    }
}

std::optional<QByteArray> pairsToBytes(const QString &digits)
{
    QByteArray out;
    out.reserve(digits.size() / 2);
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        bool ok = false;
        const uint value = QStringView(digits).mid(i, 2).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        out.append(static_cast<char>(value));
    }
    return out;
}

bool allHexDigits(const QString &text)
{
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

} // namespace

namespace Hex {

std::optional<QByteArray> tryParse(const QString &text)
{
    QString s = text;
    s.remove(QStringLiteral("0x")).remove(QStringLiteral("0X"));
    s.removeIf([](QChar c) {
        return isEcmaSpace(c) || c == u',' || c == u';' || c == u'_' || c == u'-' || c == u'|';
    });
    s.replace(QStringLiteral("\\r"), QStringLiteral("0D"))
        .replace(QStringLiteral("\\n"), QStringLiteral("0A"))
        .replace(QStringLiteral("\\t"), QStringLiteral("09"));
    if (s.isEmpty())
        return QByteArray();
    if (s.size() % 2 != 0)
        s.prepend(u'0');
    if (!allHexDigits(s))
        return std::nullopt;
    return pairsToBytes(s);
}

std::optional<QByteArray> parseStrict(const QString &text)
{
    QString s = text;
    s.removeIf([](QChar c) { return isEcmaSpace(c) || c == u','; });
    if (s.isEmpty())
        return QByteArray();
    if (s.size() % 2 != 0 || !allHexDigits(s))
        return std::nullopt;
    return pairsToBytes(s);
}

QString format(const QByteArray &bytes, const QString &sep)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * (2 + sep.size()));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += sep;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out += QChar(digits[byte >> 4]);
        out += QChar(digits[byte & 0x0F]);
    }
    return out;
}

QByteArray valueBytes(quint64 value, int width, bool swap)
{
    QByteArray out(width, '\0');
    for (int i = 0; i < width; ++i) {
        // Bytes above the value's own eight are zero; a shift by 64 or more is undefined.
        const int shift = 8 * (width - 1 - i);
        out[i] = shift < 64 ? static_cast<char>((value >> shift) & 0xFF) : '\0';
    }
    if (swap)
        std::reverse(out.begin(), out.end());
    return out;
}

} // namespace Hex
