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
    // Queues the bytes; fails at once when the socket refuses them.
    QFuture<void> write(QIODevice &socket, const QByteArray &bytes);
    void flushed(qint64 count);
    // Fails every write still waiting for its flush.
    void failAll(const QString &text);
    // Forgets every waiting write: their futures end cancelled.
    void abandonAll();

private:
    struct PendingWrite {
        qint64 flushedTarget;
        QPromise<void> promise;
    };
    std::deque<PendingWrite> pending_;
    qint64 queuedTotal_ = 0;
    qint64 flushedTotal_ = 0;
};
