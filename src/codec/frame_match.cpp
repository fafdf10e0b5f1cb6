#include "codec/frame_match.h"

#include "codec/text_codec.h"

#include <QCoreApplication>

#include <algorithm>

const QString &ReceivedFrame::text() const
{
    if (!text_)
        text_ = TextCodec::decode(bytes_, encoding_);
    return *text_;
}

FrameMatch::FrameMatch(MatchMode mode, const QString &pattern, bool hex, TextEncoding encoding)
    : mode_(mode), text_(pattern)
{
    if (mode == MatchMode::regex) {
        // The limit goes in front of the user's own expression; one given
        // there can only lower it further.
        regex_.setPattern(QStringLiteral("(*LIMIT_MATCH=%1)").arg(regexStepLimit) + pattern);
        regex_.optimize();
        return;
    }
    if (hex) {
        bytes_ = BytePattern::parse(pattern).value_or(BytePattern::literal(TextCodec::encode(pattern, encoding)));
        return;
    }
    // Where an ASCII byte is always the character it stands for (not so in
    // GB18030, whose two-byte characters may end in one), ASCII text is found
    // in the bytes exactly where it is in their text: a flood is then matched
    // without being decoded.
    const bool asciiOnly = std::all_of(pattern.begin(), pattern.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (asciiOnly && encoding != TextEncoding::gb18030)
        bytes_ = BytePattern::literal(pattern.toLatin1());
}

std::optional<QString> FrameMatch::regexError(const QString &pattern)
{
    const QRegularExpression expression(pattern);
    if (expression.isValid())
        return std::nullopt;
    return QCoreApplication::translate("FrameMatch", "正则表达式有误（第 %1 个字符）：%2")
        .arg(expression.patternErrorOffset() + 1)
        .arg(expression.errorString());
}

std::optional<QString> FrameMatch::error() const
{
    if (mode_ != MatchMode::regex)
        return std::nullopt;
    return regexError(text_);
}

bool FrameMatch::matches(const ReceivedFrame &frame, QStringList *captures) const
{
    if (bytes_) {
        switch (mode_) {
        case MatchMode::equals: return bytes_->equals(frame.bytes());
        case MatchMode::contains: return bytes_->containedIn(frame.bytes());
        case MatchMode::startsWith: return bytes_->startsIn(frame.bytes());
        case MatchMode::regex: break;
        }
        return false;
    }
    switch (mode_) {
    case MatchMode::equals: return frame.text() == text_;
    case MatchMode::contains: return frame.text().contains(text_);
    case MatchMode::startsWith: return frame.text().startsWith(text_);
    case MatchMode::regex: {
        if (!regex_.isValid())
            return false;
        const QRegularExpressionMatch found = regex_.match(frame.text());
        if (!found.hasMatch())
            return false;
        if (captures)
            *captures = found.capturedTexts();
        return true;
    }
    }
    return false;
}

QString withCaptures(const QString &reply, const QStringList &captures)
{
    QString result;
    result.reserve(reply.size());
    for (qsizetype i = 0; i < reply.size(); ++i) {
        const QChar c = reply.at(i);
        if (c == u'\\' && i + 1 < reply.size() && reply.at(i + 1) >= u'1' && reply.at(i + 1) <= u'9') {
            result += captures.value(reply.at(i + 1).digitValue());
            ++i;
            continue;
        }
        result += c;
    }
    return result;
}
