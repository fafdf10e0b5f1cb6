#include "codec/byte_pattern.h"

#include "codec/hex.h"

std::optional<BytePattern> BytePattern::parse(const QString &text)
{
    if (!text.contains(QStringLiteral("??"))) {
        const auto bytes = Hex::tryParse(text);
        if (!bytes)
            return std::nullopt;
        return literal(*bytes);
    }
    QString digits = text;
    digits.remove(u' ').remove(u',').remove(u'\t').remove(u'\r').remove(u'\n');
    if (digits.size() % 2 != 0)
        return std::nullopt;
    BytePattern pattern;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const QStringView pair = QStringView(digits).sliced(i, 2);
        if (pair == u"??") {
            pattern.bytes_.append('\0');
            pattern.mask_.append('\0');
            pattern.hasWildcard_ = true;
            continue;
        }
        bool ok = false;
        const int value = pair.toInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        pattern.bytes_.append(static_cast<char>(value));
        pattern.mask_.append('\xFF');
    }
    return pattern;
}

BytePattern BytePattern::literal(const QByteArray &bytes)
{
    BytePattern pattern;
    pattern.bytes_ = bytes;
    pattern.mask_ = QByteArray(bytes.size(), '\xFF');
    return pattern;
}

bool BytePattern::matchesAt(const QByteArray &frame, qsizetype at) const
{
    for (qsizetype i = 0; i < bytes_.size(); ++i) {
        if (mask_.at(i) != '\0' && frame.at(at + i) != bytes_.at(i))
            return false;
    }
    return true;
}

bool BytePattern::equals(const QByteArray &frame) const
{
    return frame.size() == bytes_.size() && matchesAt(frame, 0);
}

bool BytePattern::startsIn(const QByteArray &frame) const
{
    return frame.size() >= bytes_.size() && matchesAt(frame, 0);
}

bool BytePattern::containedIn(const QByteArray &frame) const
{
    if (!hasWildcard_)
        return frame.indexOf(bytes_) >= 0;
    for (qsizetype at = 0; at + bytes_.size() <= frame.size(); ++at) {
        if (matchesAt(frame, at))
            return true;
    }
    return false;
}
