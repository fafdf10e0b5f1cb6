#pragma once

#include <QDateTime>
#include <QList>
#include <QtGlobal>

// The one steady clock that rows of every session are ordered by: nanoseconds
// from an arbitrary start, read the same way on every thread and never set
// back, so that bytes read on two ports a fraction of a millisecond apart keep
// their order.
namespace Stamp {

qint64 now();

// The local wall time at `stamp`: the wall clock as read when the program
// started, advanced by the steady clock since, so that times read in the
// order of their stamps.
QDateTime wallTime(qint64 stamp);

} // namespace Stamp

// When the bytes of one received chunk were read: one entry per read, in
// order, with the chunk offset just past its last byte and the stamp taken
// when its bytes were found waiting, just before they were taken.
struct ChunkRead {
    qsizetype end = 0;
    qint64 stamp = 0;

    friend bool operator==(const ChunkRead &, const ChunkRead &) = default;
};
// Empty for a chunk that was not read on a thread of its own: it counts as
// read when the session takes it.
using ChunkReads = QList<ChunkRead>;
