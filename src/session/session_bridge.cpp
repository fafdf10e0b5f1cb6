#include "session/session_bridge.h"

#include "model/errors.h"
#include "model/futures.h"
#include "session/app_state.h"
#include "transport/base_link.h"

#include <utility>

namespace {

// The far side's link may hold this many of its channel's natural writes
// (AppState::fileChunkSize) unsent: about a second of a serial port at its
// baud rate, whose writes fail when still unsent after a few seconds, and
// enough on a socket to keep the system's buffer full.
constexpr qint64 writesInFlight = 16;

} // namespace

SessionBridge::SessionBridge(AppState &left, AppState &right, Direction direction, QObject *parent)
    : QObject(parent), left_(&left), right_(&right), direction_(direction)
{
    Q_ASSERT(&left != &right);
    if (direction != Direction::backward)
        startWay(leftToRight_, left, right);
    if (direction != Direction::forward)
        startWay(rightToLeft_, right, left);
    for (AppState *side : {&left, &right})
        connect(side, &AppState::disposed, this, [this, side] { end(side); });

    if (direction == Direction::both) {
        say(left, tr("桥接已开始：与 %1 双向转发").arg(right.channelSummary()));
        say(right, tr("桥接已开始：与 %1 双向转发").arg(left.channelSummary()));
        return;
    }
    AppState &from = direction == Direction::forward ? left : right;
    AppState &to = direction == Direction::forward ? right : left;
    say(from, tr("桥接已开始：收到的数据转发到 %1").arg(to.channelSummary()));
    say(to, tr("桥接已开始：%1 收到的数据由本通道发出").arg(from.channelSummary()));
}

AppState *SessionBridge::left() const
{
    return left_;
}

AppState *SessionBridge::right() const
{
    return right_;
}

SessionBridge::~SessionBridge()
{
    stop();
}

void SessionBridge::stop()
{
    end(nullptr);
}

void SessionBridge::startWay(Way &way, AppState &from, AppState &to)
{
    way.from = &from;
    way.to = &to;
    // What arrives while the display is paused is passed on all the same:
    // between them the two signals carry every received byte once, in order.
    connect(&from, &AppState::rxArrived, this, [this, &way](const QByteArray &bytes) { receive(way, bytes); });
    connect(&from, &AppState::rxDropped, this, [this, &way](const QByteArray &bytes) { receive(way, bytes); });
    // The far side opening, reconnecting or gaining the client its writes go
    // to is announced as a change.
    connect(&to, &AppState::changed, this, [this, &way] {
        if (!way.queue.isEmpty())
            postPump(way);
    });
}

void SessionBridge::receive(Way &way, const QByteArray &bytes)
{
    const qsizetype dropped = way.queue.push(bytes);
    if (dropped > 0) {
        way.counters.dropped += dropped;
        if (!std::exchange(way.overflowSaid, true))
            say(*way.to, tr("桥接：待转发到本通道的数据超过 %1 MiB，正在丢弃最早的数据")
                             .arg(maxQueuedBytes / (1024 * 1024)));
    }
    pump(way);
}

void SessionBridge::pump(Way &way)
{
    AppState *to = way.to;
    if (!running_ || !to)
        return;
    while (!way.queue.isEmpty()) {
        BaseLink *link = to->link();
        if (!to->connected || !link || !link->hasPeer())
            break; // `to` announces the change that ends the wait
        watchLink(way, link);
        const qsizetype chunk = to->fileChunkSize();
        const qint64 room = chunk * writesInFlight - link->bytesPending();
        if (room < chunk)
            break; // the link's backlogReduced() ends the wait
        // Each write is a datagram on UDP; on a stream, a far side that keeps
        // up takes the queue in few large writes.
        const QByteArray bytes = way.queue.take(to->settings.channel == ChannelKind::udp ? chunk : room);
        const QFuture<void> written = to->forwardBytes(bytes);
        if (written.isFinished() && written.isCanceled())
            way.counters.dropped += bytes.size(); // refused: nothing went on its way
        else
            way.counters.forwarded += bytes.size();
        watchWrite(way, written);
    }
    way.counters.queued = way.queue.size();
    if (way.queue.isEmpty())
        way.overflowSaid = false;
    touchCounters();
}

void SessionBridge::postPump(Way &way)
{
    if (std::exchange(way.pumpPosted, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this, &way] {
            way.pumpPosted = false;
            pump(way);
        },
        Qt::QueuedConnection);
}

void SessionBridge::watchLink(Way &way, BaseLink *link)
{
    if (way.watchedLink == link)
        return;
    disconnect(way.backlogSubscription);
    way.watchedLink = link;
    way.backlogSubscription = connect(link, &BaseLink::backlogReduced, this, [this, &way] { pump(way); });
}

void SessionBridge::watchWrite(Way &way, const QFuture<void> &written)
{
    whenFinished(written, this, [this, &way](QFuture<void> done) {
        if (!running_ || !way.to)
            return;
        try {
            done.waitForFinished();
        } catch (...) {
            if (!std::exchange(way.failureSaid, true))
                say(*way.to, tr("桥接转发失败：") + errorText(std::current_exception()));
            return;
        }
        // A write abandoned by a close neither failed nor went through.
        if (!done.isCanceled())
            way.failureSaid = false;
    });
}

void SessionBridge::end(const AppState *gone)
{
    if (!std::exchange(running_, false))
        return;
    for (Way *way : {&leftToRight_, &rightToLeft_}) {
        disconnect(way->backlogSubscription);
        way->counters.dropped += way->queue.size();
        way->counters.queued = 0;
    }
    for (AppState *side : {left_.data(), right_.data()}) {
        if (side)
            side->disconnect(this);
    }
    for (AppState *side : {left_.data(), right_.data()}) {
        if (!side || side == gone)
            continue;
        QString line = gone ? tr("桥接已停止：另一端的会话已关闭") : tr("桥接已停止");
        if (side->connected)
            line += tr("，本通道保持打开");
        const Way &toSide = side == left_ ? rightToLeft_ : leftToRight_;
        if (!toSide.queue.isEmpty())
            line += tr("；%n 字节未转发，已丢弃", nullptr, static_cast<int>(toSide.queue.size()));
        say(*side, line);
    }
    leftToRight_.queue.clear();
    rightToLeft_.queue.clear();
    touchCounters();
    Q_EMIT stopped();
}

void SessionBridge::touchCounters()
{
    if (std::exchange(countersPosted_, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            countersPosted_ = false;
            if (shownLeftToRight_ == leftToRight_.counters && shownRightToLeft_ == rightToLeft_.counters)
                return;
            shownLeftToRight_ = leftToRight_.counters;
            shownRightToLeft_ = rightToLeft_.counters;
            Q_EMIT countersChanged();
        },
        Qt::QueuedConnection);
}

void SessionBridge::say(AppState &side, const QString &text)
{
    side.addSys(text);
    side.notifyListeners();
}
