#pragma once

#include "session/plot_series.h"

#include <QPointF>
#include <QVector>

#include <functional>
#include <optional>

// What a curve of a stored series needs to be drawn at a plot's resolution,
// read through the series' blocks so that a million points cost a few
// thousand reads.
namespace PlotDecimation {

enum class Key { sample, time };

struct Span {
    double low;
    double high;
};

inline double keyOf(const PlotSeriesStore::Point &point, Key key)
{
    return key == Key::time ? static_cast<double>(point.timeMs) / 1000.0 : static_cast<double>(point.sample);
}

std::optional<Span> keyRange(const PlotSeriesStore::Series &series, Key key);
std::optional<Span> valueRange(const PlotSeriesStore::Series &series);

// The vertices (key, value) of the series' curve between the keys `shown`,
// drawn `columns` pixel columns wide: every point where there are no more
// than two per column, else for each column its lowest and highest value, so
// that no spike is lost.
QVector<QPointF> outline(const PlotSeriesStore::Series &series, Key key, Span shown, int columns);

// The series `ys` against `xs`: each point of `ys` paired with the newest
// point of `xs` of its own line or an earlier one, mapped by `toPixel`, with
// points that land on the pixel before them left out.
QVector<QPointF> against(const PlotSeriesStore::Series &xs, const PlotSeriesStore::Series &ys,
                         const std::function<QPointF(double x, double y)> &toPixel);

} // namespace PlotDecimation
