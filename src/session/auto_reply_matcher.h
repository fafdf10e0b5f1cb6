#pragma once

#include "codec/frame_match.h"
#include "model/records.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <vector>

// The session's auto-reply rules, compiled once for every frame they are
// tried on, with how often each rule answered.
class AutoReplyMatcher {
public:
    struct Answer {
        int rule = 0;
        QByteArray bytes;
        int delayMs = 0;
    };

    // Compiles `rules` when they are not the list seen last; a rule kept in
    // the new list keeps its count.
    void follow(const QList<AutoReplyRule> &rules, TextEncoding encoding);
    // The first enabled rule that matches `frame`, its reply's bytes (groups
    // filled in) and delay; counts the hit.
    std::optional<Answer> answer(const QList<AutoReplyRule> &rules, const QByteArray &frame, TextEncoding encoding);
    // How often the rule at `index` of the list followed last answered.
    qint64 hits(int index) const;

private:
    struct Compiled {
        FrameMatch match;
        qint64 hits = 0;
    };
    void compile(const QList<AutoReplyRule> &rules, TextEncoding encoding);

    // A copy shares the session's list until the list is changed, which
    // gives it new storage: comparing the two storages is how a change shows
    // without comparing every rule on every frame.
    QList<AutoReplyRule> rules_;
    TextEncoding encoding_ = TextEncoding::utf8;
    std::vector<Compiled> compiled_;
};
