#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Hex bytes in which "??" stands for any one byte, as typed for matching
// received frames ("AA 55 ?? 0D").
class BytePattern {
public:
    // Absent when the text is neither such a pattern nor plain hex (Hex::tryParse).
    static std::optional<BytePattern> parse(const QString &text);
    // The bytes exactly, no wildcard.
    static BytePattern literal(const QByteArray &bytes);

    bool equals(const QByteArray &frame) const;
    bool startsIn(const QByteArray &frame) const;
    bool containedIn(const QByteArray &frame) const;

private:
    bool matchesAt(const QByteArray &frame, qsizetype at) const;

    QByteArray bytes_;
    // One byte per pattern byte: 0 where any byte will do.
    QByteArray mask_;
    bool hasWildcard_ = false;
};
