#pragma once

#include "config/stored_window.h"
#include "session/bounded_byte_queue.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

class AppState;
class BaseLink;

// Joins two open sessions: every byte one of them receives is written to the
// other's link the way that session's own sends are (to the clients a TCP
// server's target names) and shows in its log as sent. Bytes are handed on
// whether or not the receiving session's display is paused.
//
// Each way has a queue of at most maxQueuedBytes. While the side it leads to
// is not open (closed, reconnecting, a server without the client its writes
// go to) or its link still holds a few writes it has not sent, bytes wait
// there, and flow on in order once it can take them. Past the bound the
// oldest go; the side they were meant for says so in its log once, and again
// only after the queue has emptied and overflowed anew.
//
// Either session may go first: the bridge then stops and the other side's
// log says so. Stopping leaves both sessions as they are.
class SessionBridge : public QObject {
    Q_OBJECT
public:
    // forward: left to right only; backward: right to left only.
    using Direction = BridgeDirection;

    static constexpr qsizetype maxQueuedBytes = 4 * 1024 * 1024;

    // One way's traffic.
    struct Counters {
        // Handed to the far side's link.
        qint64 forwarded = 0;
        // Waiting for the far side now.
        qint64 queued = 0;
        // Let go: pushed out of a full queue, refused by the far side's link,
        // or still waiting when the bridge stopped.
        qint64 dropped = 0;
        bool operator==(const Counters &) const = default;
    };

    // Starts at once and says so in both logs. `left` and `right` are two
    // different sessions.
    SessionBridge(AppState &left, AppState &right, Direction direction, QObject *parent = nullptr);
    // Stops, as stop() does.
    ~SessionBridge() override;

    // Ends the bridge with one line in each session's log; the sessions and
    // their links stay as they are. Bytes still queued are dropped. Nothing
    // happens when the bridge has already stopped.
    void stop();

    bool isRunning() const { return running_; }
    // The two sessions; none for one that has gone.
    AppState *left() const;
    AppState *right() const;
    Direction direction() const { return direction_; }
    const Counters &leftToRight() const { return leftToRight_.counters; }
    const Counters &rightToLeft() const { return rightToLeft_.counters; }

Q_SIGNALS:
    // Some counter changed; sent at most once per turn of the event loop.
    void countersChanged();
    // The bridge ended: by stop(), or because one of the sessions went.
    void stopped();

private:
    // One direction: the bytes `from` received, on their way to `to`.
    struct Way {
        QPointer<AppState> from;
        QPointer<AppState> to;
        BoundedByteQueue queue{maxQueuedBytes};
        Counters counters;
        // The link of `to` whose backlogReduced() wakes this way.
        QPointer<BaseLink> watchedLink;
        QMetaObject::Connection backlogSubscription;
        bool pumpPosted = false;
        // Bytes were dropped since the queue was last empty.
        bool overflowSaid = false;
        // A write failed since the last one that went through.
        bool failureSaid = false;
    };

    void startWay(Way &way, AppState &from, AppState &to);
    void receive(Way &way, const QByteArray &bytes);
    // Hands queued bytes on while the far side can take them.
    void pump(Way &way);
    void postPump(Way &way);
    void watchLink(Way &way, BaseLink *link);
    void watchWrite(Way &way, const QFuture<void> &written);
    // Stops; `gone` is the session that went, which hears nothing more.
    void end(const AppState *gone);
    void touchCounters();
    static void say(AppState &side, const QString &text);

    QPointer<AppState> left_;
    QPointer<AppState> right_;
    const Direction direction_;
    Way leftToRight_;
    Way rightToLeft_;
    bool running_ = true;
    bool countersPosted_ = false;
    Counters shownLeftToRight_;
    Counters shownRightToLeft_;
};
