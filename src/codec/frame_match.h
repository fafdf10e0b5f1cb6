#pragma once

#include "codec/byte_pattern.h"
#include "model/enums.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

// One received frame; its text is decoded once, when a pattern first asks.
class ReceivedFrame {
public:
    ReceivedFrame(const QByteArray &bytes, TextEncoding encoding) : bytes_(bytes), encoding_(encoding) {}
    const QByteArray &bytes() const { return bytes_; }
    const QString &text() const;

private:
    const QByteArray &bytes_;
    TextEncoding encoding_;
    mutable std::optional<QString> text_;
};

// A pattern a received frame is compared with: the frame's text equals it,
// contains it, starts with it or matches it as a regular expression; or, as
// hex, the frame's bytes, with "??" for any byte.
class FrameMatch {
public:
    // A backtracking expression stops after this many steps and counts as not
    // matching, so that no pattern can hold the event loop.
    static constexpr int regexStepLimit = 200000;

    // Hex text that is not hex is matched as the text's bytes.
    FrameMatch(MatchMode mode, const QString &pattern, bool hex, TextEncoding encoding);

    // Why the pattern cannot be used (a regular expression that does not
    // compile), or nothing.
    std::optional<QString> error() const;
    static std::optional<QString> regexError(const QString &pattern);

    // With `captures`, a matching regular expression's groups: the whole match first.
    bool matches(const ReceivedFrame &frame, QStringList *captures = nullptr) const;

private:
    MatchMode mode_;
    QString text_;
    std::optional<BytePattern> bytes_;
    QRegularExpression regex_;
};

// `reply` with \1..\9 replaced by those captured groups (empty when a group
// took no part); other text as it is.
QString withCaptures(const QString &reply, const QStringList &captures);
