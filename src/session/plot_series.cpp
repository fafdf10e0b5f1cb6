#include "session/plot_series.h"

#include <algorithm>

PlotSeriesStore::Refused PlotSeriesStore::addLine(const QList<PlotLine::Value> &values, qint64 timeMs)
{
    Refused refused;
    std::vector<std::size_t> inSample;
    for (const PlotLine::Value &value : values) {
        const std::optional<std::size_t> index = seriesNamed(value.name, refused);
        if (!index)
            continue;
        if (std::find(inSample.begin(), inSample.end(), *index) != inSample.end()) {
            ++nextSample_;
            inSample.clear();
        }
        inSample.push_back(*index);
        Series &series = series_[*index];
        append(series, {nextSample_, value.deviceTimeMs.value_or(timeMs), value.value});
        if (!value.unit.isEmpty())
            series.unit = value.unit;
        trim(series, capacity());
    }
    if (!inSample.empty())
        ++nextSample_;
    return refused;
}

void PlotSeriesStore::remove(const QString &name)
{
    std::erase_if(series_, [&](const Series &series) { return series.name == name; });
}

void PlotSeriesStore::setWindow(int points)
{
    window_ = std::clamp(points, minWindow, maxWindow);
    for (Series &series : series_) {
        trim(series, capacity());
        // A deque keeps the blocks it once needed; a much smaller window gives them back.
        series.points.shrink_to_fit();
        series.blocks.shrink_to_fit();
    }
}

std::size_t PlotSeriesStore::capacity() const
{
    const auto share = maxPoints / static_cast<qint64>(std::max<std::size_t>(series_.size(), 1));
    return static_cast<std::size_t>(std::min<qint64>(window_, share));
}

void PlotSeriesStore::append(Series &series, const Point &point)
{
    if (series.added % blockSize == 0) {
        if (series.blocks.empty())
            series.firstBlock = series.added / blockSize;
        series.blocks.push_back({point.value, point.value, point.timeMs, point.timeMs});
    } else {
        Block &block = series.blocks.back();
        block.low = std::min(block.low, point.value);
        block.high = std::max(block.high, point.value);
        block.earliestMs = std::min(block.earliestMs, point.timeMs);
        block.latestMs = std::max(block.latestMs, point.timeMs);
    }
    series.points.push_back(point);
    ++series.added;
}

void PlotSeriesStore::trim(Series &series, std::size_t keep)
{
    while (series.points.size() > keep)
        series.points.pop_front();
    const quint64 firstBlock = series.firstNumber() / blockSize;
    while (series.firstBlock < firstBlock && !series.blocks.empty()) {
        series.blocks.pop_front();
        ++series.firstBlock;
    }
}

const PlotSeriesStore::Series *PlotSeriesStore::find(const QString &name) const
{
    const auto found = std::find_if(series_.begin(), series_.end(), [&](const Series &s) { return s.name == name; });
    return found == series_.end() ? nullptr : &*found;
}

void PlotSeriesStore::clear()
{
    series_.clear();
    nextSample_ = 0;
}

std::optional<std::size_t> PlotSeriesStore::seriesNamed(const QString &name, Refused &refused)
{
    const auto found = std::find_if(series_.begin(), series_.end(), [&](const Series &s) { return s.name == name; });
    if (found != series_.end())
        return static_cast<std::size_t>(found - series_.begin());
    if (name.size() > maxNameLength) {
        if (!refused.tooLong)
            refused.tooLong = name;
        return std::nullopt;
    }
    if (series_.size() >= maxSeries) {
        if (!refused.full)
            refused.full = name;
        return std::nullopt;
    }
    series_.push_back({name, {}, {}, 0, {}, 0});
    // The newcomer's share of maxPoints comes from the others at once.
    for (Series &series : series_)
        trim(series, capacity());
    return series_.size() - 1;
}
