#include "model/stamp.h"

#include <chrono>

namespace Stamp {

qint64 now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

struct Anchor {
    qint64 wallMs;
    qint64 steady;
};
const Anchor anchor{QDateTime::currentMSecsSinceEpoch(), now()};

} // namespace

QDateTime wallTime(qint64 stamp)
{
    constexpr qint64 nsPerMs = 1000000;
    const qint64 sinceAnchor = stamp - anchor.steady;
    // Rounded down on both sides of the anchor, so that times never read
    // against the order of their stamps.
    const qint64 ms = sinceAnchor >= 0 ? sinceAnchor / nsPerMs : -((-sinceAnchor + nsPerMs - 1) / nsPerMs);
    return QDateTime::fromMSecsSinceEpoch(anchor.wallMs + ms);
}

} // namespace Stamp
