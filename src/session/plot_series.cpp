#include "session/plot_series.h"

#include <algorithm>

std::optional<QString> PlotSeriesStore::addLine(const QList<PlotLine::Value> &values, qint64 timeMs)
{
    std::optional<QString> refused;
    bool added = false;
    for (const PlotLine::Value &value : values) {
        Series *series = seriesNamed(value.name);
        if (!series) {
            if (!refused)
                refused = value.name;
            continue;
        }
        series->points.push_back({nextSample_, timeMs, value.value});
        ++series->added;
        if (series->points.size() > static_cast<std::size_t>(window_))
            series->points.pop_front();
        added = true;
    }
    if (added)
        ++nextSample_;
    return refused;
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

PlotSeriesStore::Series *PlotSeriesStore::seriesNamed(const QString &name)
{
    const auto found = std::find_if(series_.begin(), series_.end(), [&](const Series &s) { return s.name == name; });
    if (found != series_.end())
        return &*found;
    if (series_.size() >= maxSeries)
        return nullptr;
    series_.push_back({name, {}, 0});
    return &series_.back();
}
