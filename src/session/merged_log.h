#pragma once

#include "model/records.h"
#include "session/log_export.h"
#include "session/merged_order.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <vector>

class AppState;

// The rows of several sessions in one log, in the order they happened: by
// stamp, then by the session's place in the list, then by the session's own
// order. It copies no rows, it knows where each session's rows stand, and it
// catches up whenever it is read: with the rows each session appended since
// (counted by appendedLines) and with those it trimmed or cleared, however it
// did. So it holds at most what the sessions hold, and a session that leaves
// the list or is destroyed takes its rows with it. A row shows the wall time
// of its stamp (Stamp::wallTime), so that the times read in the merged order.
class MergedLog : public QObject {
    Q_OBJECT
public:
    struct Row {
        // The session's place in sessions().
        int session;
        const LogLine &line;
    };

    // `nameOf` names a session as the window does.
    explicit MergedLog(std::function<QString(const AppState &)> nameOf, QObject *parent = nullptr);

    // Follows these sessions (each once) in this order; a session followed
    // before keeps what was merged of it.
    void setSessions(const QList<AppState *> &sessions);
    // The sessions followed; a destroyed one stays in its place as null.
    QList<AppState *> sessions() const;
    // The name of the session at `session` in sessions(); empty once it has gone.
    QString nameOf(int session) const;

    // Reading catches up first: a row read is always one its session still holds.
    qsizetype size();
    Row row(qsizetype index);
    // Every row, as an export of the merged log writes it: named by its
    // session, read with that session's view options, at its stamp's time.
    std::deque<LogExport::SessionLine> snapshot();

Q_SIGNALS:
    // A followed session announced a change or was destroyed, or the list
    // changed: the rows may have changed.
    void changed();

private:
    struct Followed {
        QPointer<AppState> session;
        // The stamps of the session's rows that are merged, from the row
        // numbered `first` on.
        std::deque<qint64> stamps;
        quint64 first = 0;
    };

    void catchUp();
    const LogLine &lineAt(const MergedKey &key) const;

    std::function<QString(const AppState &)> nameOf_;
    std::vector<Followed> followed_;
    MergedOrder order_;
};
