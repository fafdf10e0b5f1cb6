/*
 * Keeps a sorted index over the rows of several sessions and reads the rows themselves from the
 * sessions on demand. Each followed session has a window of merged stamps, and catchUp() compares
 * that window with the session's own counters to find which keys must leave order_ and which must
 * enter. size(), row() and snapshot() call it before they touch order_, because lineAt() can only
 * resolve keys whose rows are still held. A session's place in followed_ is part of its keys, so
 * setSessions() rebuilds the whole order.
 */
#include "session/merged_log.h"

#include "model/stamp.h"
#include "session/app_state.h"

#include <algorithm>

MergedLog::MergedLog(std::function<QString(const AppState &)> nameOf, QObject *parent)
    : QObject(parent), nameOf_(std::move(nameOf))
{
}

void MergedLog::setSessions(const QList<AppState *> &sessions)
{
    std::vector<Followed> followed;
    for (AppState *session : sessions) {
        // A session found here is moved out of followed_, stamps included, so that what remains
        // there after the loop is exactly the sessions that leave.
        const auto before = std::find_if(followed_.begin(), followed_.end(),
                                         [session](const Followed &known) { return known.session == session; });
        if (before != followed_.end()) {
            followed.push_back(std::move(*before));
            followed_.erase(before);
            continue;
        }
        // Its rows so far are merged by the next catch-up.
        followed.push_back({session, {}, session->appendedLines - session->logs.size()});
        connect(session, &AppState::changed, this, &MergedLog::changed);
        connect(session, &QObject::destroyed, this, &MergedLog::changed);
    }
    for (const Followed &leaving : followed_) {
        if (leaving.session)
            disconnect(leaving.session, nullptr, this, nullptr);
    }
    followed_ = std::move(followed);
    // The places changed, and with them every key.
    std::vector<MergedKey> keys;
    // The keys are rebuilt from the kept stamps alone; a newly followed session has none yet and
    // adds nothing here.
    for (int place = 0; place < int(followed_.size()); ++place) {
        const Followed &known = followed_[std::size_t(place)];
        for (std::size_t row = 0; row < known.stamps.size(); ++row)
            keys.push_back({known.stamps[row], place, known.first + row});
    }
    order_.assign(std::move(keys));
    Q_EMIT changed();
}

QString MergedLog::nameOf(int session) const
{
    if (session < 0 || session >= static_cast<int>(followed_.size()) || !followed_[session].session)
        return {};
    return nameOf_(*followed_[session].session);
}

QList<AppState *> MergedLog::sessions() const
{
    QList<AppState *> sessions;
    // Destroyed sessions are listed as null rather than skipped, which keeps the indexes equal to
    // MergedKey::session.
    for (const Followed &known : followed_)
        sessions << known.session.data();
    return sessions;
}

void MergedLog::catchUp()
{
    std::vector<MergedKey> gone;
    std::vector<MergedKey> added;
    for (int place = 0; place < int(followed_.size()); ++place) {
        Followed &known = followed_[std::size_t(place)];
        // One past the last merged row. With first 700 and 300 stamps this is 1000. If the session
        // has now appended 1050 rows and holds 250, held is 800: rows 700 to 799 go and rows 1000
        // to 1049 come in.
        const quint64 merged = known.first + known.stamps.size();
        // A destroyed session holds no rows any more.
        const quint64 appended = known.session ? known.session->appendedLines : merged;
        const quint64 held = known.session ? appended - known.session->logs.size() : appended;
        // The stamp is needed to build the same key that was inserted, so it is read before it is
        // popped.
        for (; known.first < held && !known.stamps.empty(); ++known.first) {
            gone.push_back({known.stamps.front(), place, known.first});
            known.stamps.pop_front();
        }
        // Rows appended and trimmed again between two reads were never merged.
        known.first = std::max(known.first, held);
        for (quint64 row = std::max(merged, held); row < appended; ++row) {
            const qint64 stamp = known.session->logs[std::size_t(row - held)].stamp;
            added.push_back({stamp, place, row});
            known.stamps.push_back(stamp);
        }
    }
    if (!gone.empty())
        order_.erase(std::move(gone));
    if (!added.empty())
        order_.insert(std::move(added));
}

const LogLine &MergedLog::lineAt(const MergedKey &key) const
{
    const AppState &session = *followed_[std::size_t(key.session)].session;
    // The number of the oldest row still held, which turns a lifetime ordinal into an index:
    // ordinal 805 with 800 rows gone is index 5. The session must be alive and must still hold the
    // row.
    const quint64 held = session.appendedLines - session.logs.size();
    return session.logs[std::size_t(key.ordinal - held)];
}

qsizetype MergedLog::size()
{
    catchUp();
    return order_.size();
}

MergedLog::Row MergedLog::row(qsizetype index)
{
    catchUp();
    const MergedKey &key = order_.at(index);
    // The row refers to the line inside the session's log, so it must not be kept beyond a trim of
    // that row or the end of the session.
    return {key.session, lineAt(key)};
}

std::deque<LogExport::SessionLine> MergedLog::snapshot()
{
    catchUp();
    // Each session's name and view options, once.
    std::vector<LogExport::SessionLine> looks;
    for (const Followed &known : followed_) {
        if (known.session)
            looks.push_back({nameOf_(*known.session), LogText::BodyFormat::of(known.session->settings.receive), {}});
        else
            looks.emplace_back();
    }
    std::deque<LogExport::SessionLine> lines;
    for (qsizetype position = 0; position < order_.size(); ++position) {
        const MergedKey &key = order_.at(position);
        // Each entry starts as a copy of its session's name and format; the line is then copied
        // in, so the time set below does not alter the session's row.
        LogExport::SessionLine entry = looks[std::size_t(key.session)];
        entry.line = lineAt(key);
        entry.line.time = Stamp::wallTime(entry.line.stamp);
        lines.push_back(std::move(entry));
    }
    return lines;
}
