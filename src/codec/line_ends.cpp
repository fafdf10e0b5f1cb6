#include "codec/line_ends.h"

namespace LineEnds {

namespace {

qsizetype skipCarriageReturns(QByteArrayView bytes, qsizetype at)
{
    while (at < bytes.size() && bytes[at] == '\r')
        ++at;
    return at;
}

} // namespace

qsizetype rowLength(QByteArrayView bytes)
{
    qsizetype at = skipCarriageReturns(bytes, 0);
    if (at < bytes.size() && bytes[at] == '\n')
        return at + 1;
    for (; at < bytes.size(); ++at) {
        if (bytes[at] == '\n') {
            const qsizetype after = skipCarriageReturns(bytes, at + 1);
            return after < bytes.size() && bytes[after] == '\n' ? at + 1 : after;
        }
        if (bytes[at] == '\r') {
            const qsizetype after = skipCarriageReturns(bytes, at);
            if (after == bytes.size())
                return -1;
            return bytes[after] == '\n' ? after + 1 : after;
        }
    }
    return -1;
}

QByteArrayView rowText(QByteArrayView row)
{
    row = row.sliced(skipCarriageReturns(row, 0));
    while (!row.isEmpty() && (row.back() == '\n' || row.back() == '\r'))
        row.chop(1);
    return row;
}

} // namespace LineEnds
