#pragma once

#include "model/stamp.h"

#include <deque>

// When the received bytes not yet in a row were read, kept per read rather
// than per byte. Bytes leave in the order they came, a row at a time, and a
// row takes the stamp of the read that brought its last byte.
class ReadStamps {
public:
    // `size` more bytes came, read as `reads` tells; without reads, now.
    void arrived(qsizetype size, const ChunkReads &reads);
    // The next `size` bytes leave as one row: the stamp of the read that
    // brought the last of them.
    qint64 take(qsizetype size);

private:
    struct Read {
        qint64 end; // stream position just past the read's last byte
        qint64 stamp;
    };
    std::deque<Read> reads_;
    qint64 arrived_ = 0;
    qint64 taken_ = 0;
};
