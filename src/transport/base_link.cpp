/*
 * Keeps the parts of a link that do not depend on its transport: defaults for a link with one
 * peer, and helpers that post signals to the event loop. Once disposed_ is set, the helpers post
 * nothing more.
 */
#include "transport/base_link.h"

#include <utility>

QFuture<void> BaseLink::writeTo(const QString &, const QByteArray &bytes)
{
    return write(bytes);
}

qint64 BaseLink::bytesPending() const
{
    return 0;
}

bool BaseLink::hasPeer() const
{
    return true;
}

void BaseLink::emitData(const QByteArray &chunk, const QString &sender, const ChunkReads &reads)
{
    if (chunk.isEmpty() || disposed_)
        return;
    // A deep copy: the receivers own it, whatever the transport does with its buffer.
    const QByteArray copy(chunk.constData(), chunk.size());
    QMetaObject::invokeMethod(
        this, [this, copy, sender, reads] { Q_EMIT dataReceived(copy, sender, reads); }, Qt::QueuedConnection);
}

void BaseLink::emitState(LinkState state)
{
    if (disposed_)
        return;
    QMetaObject::invokeMethod(this, [this, state] { Q_EMIT stateChanged(state); }, Qt::QueuedConnection);
}

void BaseLink::emitNotice(const QString &text)
{
    if (disposed_)
        return;
    QMetaObject::invokeMethod(this, [this, text] { Q_EMIT noticed(text); }, Qt::QueuedConnection);
}

void BaseLink::emitBacklogReduced()
{
    if (disposed_ || std::exchange(backlogReducedPosted_, true))
        return;
    // However many reductions come before this runs, they share the one posted call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before emitting, so a reduction caused by a receiver posts a new call
            // instead of being swallowed by this one.
            backlogReducedPosted_ = false;
            if (!disposed_)
                Q_EMIT backlogReduced();
        },
        Qt::QueuedConnection);
}
