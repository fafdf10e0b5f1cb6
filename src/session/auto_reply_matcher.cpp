#include "session/auto_reply_matcher.h"

#include "codec/hex.h"
#include "codec/text_codec.h"

#include <algorithm>

void AutoReplyMatcher::compile(const QList<AutoReplyRule> &rules, TextEncoding encoding)
{
    std::vector<Compiled> compiled;
    compiled.reserve(static_cast<std::size_t>(rules.size()));
    std::vector<bool> carried(compiled_.size(), false);
    for (const AutoReplyRule &rule : rules) {
        qint64 hits = 0;
        // An edit elsewhere in the list leaves the counts of the other rules.
        for (std::size_t old = 0; old < compiled_.size(); ++old) {
            if (!carried[old] && rules_.at(static_cast<qsizetype>(old)) == rule) {
                carried[old] = true;
                hits = compiled_[old].hits;
                break;
            }
        }
        compiled.push_back({FrameMatch(rule.mode, rule.match, rule.hexMatch, encoding), hits});
    }
    compiled_ = std::move(compiled);
    rules_ = rules;
    encoding_ = encoding;
}

void AutoReplyMatcher::follow(const QList<AutoReplyRule> &rules, TextEncoding encoding)
{
    if (rules.constData() != rules_.constData() || rules.size() != rules_.size() || encoding != encoding_)
        compile(rules, encoding);
}

std::optional<AutoReplyMatcher::Answer> AutoReplyMatcher::answer(const QList<AutoReplyRule> &rules,
                                                                 const QByteArray &frame, TextEncoding encoding)
{
    follow(rules, encoding);
    const ReceivedFrame received(frame, encoding);
    QStringList captures;
    for (qsizetype i = 0; i < rules_.size(); ++i) {
        const AutoReplyRule &rule = rules_.at(i);
        if (!rule.enabled || !compiled_[static_cast<std::size_t>(i)].match.matches(received, &captures))
            continue;
        ++compiled_[static_cast<std::size_t>(i)].hits;
        const QString reply = rule.mode == MatchMode::regex ? withCaptures(rule.reply, captures) : rule.reply;
        // Hex that does not parse goes as the text's bytes, as a typed send does.
        const QByteArray bytes = rule.hexReply ? Hex::tryParse(reply).value_or(TextCodec::encode(reply, encoding))
                                               : TextCodec::encode(reply, encoding);
        return Answer{static_cast<int>(i), bytes, std::max(0, rule.delayMs)};
    }
    return std::nullopt;
}

qint64 AutoReplyMatcher::hits(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= compiled_.size())
        return 0;
    return compiled_[static_cast<std::size_t>(index)].hits;
}
