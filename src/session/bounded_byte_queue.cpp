#include "session/bounded_byte_queue.h"

#include <algorithm>

qsizetype BoundedByteQueue::push(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return 0;
    // Only the newest `capacity` bytes of a chunk larger than the queue can stay.
    if (bytes.size() >= capacity_) {
        const qsizetype dropped = size_ + bytes.size() - capacity_;
        clear();
        chunks_.push_back(bytes.right(capacity_));
        size_ = capacity_;
        return dropped;
    }
    chunks_.push_back(bytes);
    size_ += bytes.size();
    return size_ > capacity_ ? dropOldest(size_ - capacity_) : 0;
}

qsizetype BoundedByteQueue::dropOldest(qsizetype count)
{
    qsizetype dropped = 0;
    while (dropped < count) {
        const qsizetype available = chunks_.front().size() - head_;
        const qsizetype n = std::min(available, count - dropped);
        if (n == available) {
            chunks_.pop_front();
            head_ = 0;
        } else {
            head_ += n;
        }
        dropped += n;
    }
    size_ -= dropped;
    return dropped;
}

QByteArray BoundedByteQueue::take(qsizetype limit)
{
    QByteArray out;
    while (!chunks_.empty() && out.size() < limit) {
        QByteArray &front = chunks_.front();
        const qsizetype available = front.size() - head_;
        const qsizetype n = std::min(available, limit - out.size());
        if (n == available && out.isEmpty() && head_ == 0)
            out = std::move(front);
        else
            out.append(front.constData() + head_, n);
        if (n == available) {
            chunks_.pop_front();
            head_ = 0;
        } else {
            head_ += n;
        }
        size_ -= n;
    }
    return out;
}

void BoundedByteQueue::clear()
{
    chunks_.clear();
    head_ = 0;
    size_ = 0;
}
