#include "session/read_stamps.h"

void ReadStamps::arrived(qsizetype size, const ChunkReads &reads)
{
    if (reads.isEmpty())
        reads_.push_back({arrived_ + size, Stamp::now()});
    for (const ChunkRead &read : reads)
        reads_.push_back({arrived_ + read.end, read.stamp});
    arrived_ += size;
}

qint64 ReadStamps::take(qsizetype size)
{
    taken_ += size;
    // Every byte taken came through arrived(), so a read still holds the last one.
    Q_ASSERT(taken_ <= arrived_);
    while (reads_.front().end < taken_)
        reads_.pop_front();
    const qint64 stamp = reads_.front().stamp;
    // A read whose bytes go on past this row stamps the next one too.
    if (reads_.front().end == taken_)
        reads_.pop_front();
    return stamp;
}
