#include "codec/cut_buffer.h"

void CutBuffer::append(QByteArrayView bytes, RxTime at)
{
    if (bytes.isEmpty())
        return;
    data_.append(bytes);
    stamps_.push_back({base_ + data_.size(), at});
    lastArrival_ = at;
}

RxTime CutBuffer::arrivalOf(qint64 position) const
{
    for (const Stamp &stamp : stamps_) {
        if (position < stamp.end)
            return stamp.at;
    }
    return lastArrival_;
}

void CutBuffer::take(qsizetype count, CutPiece::Kind kind, ChecksumVerdict checksum, std::vector<CutPiece> &out)
{
    endSkipRun(out);
    const qint64 first = base_ + head_;
    out.push_back({kind, data_.sliced(head_, count), arrivalOf(first), arrivalOf(first + count - 1), checksum});
    head_ += count;
    dropConsumed();
}

void CutBuffer::skip(qsizetype count, qsizetype maxRun, std::vector<CutPiece> &out)
{
    while (count > 0) {
        const qsizetype part = std::min(count, maxRun - skipped_.size());
        const qint64 first = base_ + head_;
        if (skipped_.isEmpty())
            skippedFirst_ = arrivalOf(first);
        skipped_.append(QByteArrayView(data_).sliced(head_, part));
        skippedLast_ = arrivalOf(first + part - 1);
        head_ += part;
        count -= part;
        if (skipped_.size() >= maxRun)
            endSkipRun(out);
    }
    dropConsumed();
}

void CutBuffer::endSkipRun(std::vector<CutPiece> &out)
{
    if (skipped_.isEmpty())
        return;
    out.push_back({CutPiece::Kind::skipped, std::exchange(skipped_, QByteArray()), skippedFirst_, skippedLast_,
                   ChecksumVerdict::none});
}

// Chunks whose every byte has left are forgotten, and the bytes that left are
// let go once they outweigh what is still held, so that holding a frame's
// start never costs more than twice its size.
void CutBuffer::dropConsumed()
{
    const qint64 position = base_ + head_;
    while (!stamps_.empty() && stamps_.front().end <= position)
        stamps_.pop_front();
    if (head_ == data_.size()) {
        base_ += head_;
        data_.resize(0); // keeps the capacity for the next chunk
        head_ = 0;
    } else if (head_ > 4096 && head_ > data_.size() / 2) {
        base_ += head_;
        data_.remove(0, head_);
        head_ = 0;
    }
}
