#pragma once

#include <QByteArray>
#include <QFuture>
#include <QPromise>
#include <QString>

#include <deque>

class QIODevice;

// Writes to one socket whose futures finish once the socket has handed their
// last byte to the system. The owner feeds the socket's bytesWritten counts
// into flushed().
class FlushTracker {
public:
    // What a socket may hold for a peer that does not read before the link
    // stops adding to it: memory stays bounded however long the peer stalls.
    static constexpr qint64 maxBacklog = 4 * 1024 * 1024;

    // Queues the bytes; fails at once when the socket refuses them.
    QFuture<void> write(QIODevice &socket, const QByteArray &bytes);
    void flushed(qint64 count);
    // Fails every write still waiting for its flush.
    void failAll(const QString &text);
    // Forgets every waiting write: their futures end cancelled.
    void abandonAll();
    // Completes every waiting write as if flushed, for a socket that no
    // longer holds its writers back.
    void releaseAll();
    bool isWaiting() const { return !pending_.empty(); }

private:
    struct PendingWrite {
        qint64 flushedTarget;
        QPromise<void> promise;
    };
    std::deque<PendingWrite> pending_;
    qint64 queuedTotal_ = 0;
    qint64 flushedTotal_ = 0;
};
