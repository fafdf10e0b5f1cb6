#include "session/exchange_stats.h"

#include <algorithm>
#include <cmath>

void ExchangeStats::replied(double ms)
{
    ++replies_;
    ++tenthsOfMs_[std::llround(ms * 10)];
}

std::optional<double> ExchangeStats::minimum() const
{
    if (tenthsOfMs_.empty())
        return std::nullopt;
    return double(tenthsOfMs_.begin()->first) / 10;
}

std::optional<double> ExchangeStats::maximum() const
{
    if (tenthsOfMs_.empty())
        return std::nullopt;
    return double(tenthsOfMs_.rbegin()->first) / 10;
}

std::optional<double> ExchangeStats::percentile(int percent) const
{
    if (replies_ == 0)
        return std::nullopt;
    // Nearest rank: the ceil(p/100 * n)-th smallest, counting from 1.
    const qint64 rank = std::max<qint64>(1, (qint64(percent) * replies_ + 99) / 100);
    qint64 seen = 0;
    for (const auto &[tenths, count] : tenthsOfMs_) {
        seen += count;
        if (seen >= rank)
            return double(tenths) / 10;
    }
    return maximum();
}
