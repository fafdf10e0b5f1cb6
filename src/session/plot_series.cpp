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
        Series *series = &series_[*index];
        series->points.push_back({nextSample_, value.deviceTimeMs.value_or(timeMs), value.value});
        if (!value.unit.isEmpty())
            series->unit = value.unit;
        ++series->added;
        if (series->points.size() > static_cast<std::size_t>(window_))
            series->points.pop_front();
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
        while (series.points.size() > static_cast<std::size_t>(window_))
            series.points.pop_front();
        // A deque keeps the blocks it once needed; a much smaller window gives them back.
        series.points.shrink_to_fit();
    }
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
    series_.push_back({name, {}, {}, 0});
    return series_.size() - 1;
}
