#pragma once

#include <QByteArray>

#include <deque>

// Bytes waiting in the order they came, at most `capacity` of them: bytes
// that do not fit push the oldest out.
class BoundedByteQueue {
public:
    explicit BoundedByteQueue(qsizetype capacity) : capacity_(capacity) {}

    // Appends `bytes`; returns how many of the oldest bytes went to make room.
    qsizetype push(const QByteArray &bytes);
    // Takes up to `limit` of the oldest bytes. A whole chunk as it was pushed
    // comes out without a copy.
    QByteArray take(qsizetype limit);
    void clear();

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }

private:
    qsizetype dropOldest(qsizetype count);

    const qsizetype capacity_;
    std::deque<QByteArray> chunks_;
    // Bytes of the first chunk already taken or dropped.
    qsizetype head_ = 0;
    qsizetype size_ = 0;
};
