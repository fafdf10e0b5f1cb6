#pragma once

#include <QByteArrayView>

// Where a received text line ends, whichever ending the device prints: LF,
// CR LF, a lone CR, CR CR LF, or LF CR.
namespace LineEnds {

// The length of the row at the start of `bytes`, its ending included, or -1
// while it has not ended. A run of CRs followed by LF is one ending, as is an
// LF with the CRs right after it (unless an LF follows them: that starts a
// row of its own). CRs at the very start of a row are the rest of the last
// row's ending, not a row. CRs at the end of `bytes` wait: an LF may follow.
qsizetype rowLength(QByteArrayView bytes);

// The row without the CRs left at its start and the CRs and LFs that end it.
QByteArrayView rowText(QByteArrayView row);

} // namespace LineEnds
