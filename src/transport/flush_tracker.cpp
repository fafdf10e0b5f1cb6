/*
 * Keeps two running byte totals, queued and flushed, and pairs each waiting promise with the
 * queued total at which its last byte has gone. Targets only rise, so flushed() need only look at
 * the front. The other ways of emptying the queue leave both totals as they are.
 */
#include "transport/flush_tracker.h"

#include "model/errors.h"
#include "model/futures.h"

#include <QIODevice>

QFuture<void> FlushTracker::write(QIODevice &socket, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return readyFuture();
    const qint64 accepted = socket.write(bytes);
    if (accepted != bytes.size())
        return failedFuture(TransportError(socket.errorString()));
    queuedTotal_ += accepted;
    // Writes of 10 and 5 bytes get targets 10 and 15: flushed(12) finishes the first, and 3 more
    // bytes finish the second.
    pending_.push_back({queuedTotal_, QPromise<void>()});
    auto &write = pending_.back();
    write.promise.start();
    return write.promise.future();
}

void FlushTracker::flushed(qint64 count)
{
    flushedTotal_ += count;
    while (!pending_.empty() && pending_.front().flushedTarget <= flushedTotal_) {
        // Taken out first: finishing runs continuations, which may write again.
        QPromise<void> done = std::move(pending_.front().promise);
        pending_.pop_front();
        done.finish();
    }
}

void FlushTracker::failAll(const QString &text)
{
    std::deque<PendingWrite> failing = std::exchange(pending_, {});
    for (auto &write : failing) {
        write.promise.setException(std::make_exception_ptr(TransportError(text)));
        write.promise.finish();
    }
}

void FlushTracker::abandonAll()
{
    pending_.clear();
}

void FlushTracker::releaseAll()
{
    std::deque<PendingWrite> released = std::exchange(pending_, {});
    for (auto &write : released)
        write.promise.finish();
}
