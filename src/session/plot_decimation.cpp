#include "session/plot_decimation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace PlotDecimation {

namespace {

using Series = PlotSeriesStore::Series;
using Block = PlotSeriesStore::Block;
constexpr std::size_t blockSize = PlotSeriesStore::blockSize;

// Visits the series in order, a whole block at a time where `onBlock` takes
// it (given the block and the index of its first point), else point by point.
template <typename OnBlock, typename OnPoint>
void scan(const Series &series, OnBlock onBlock, OnPoint onPoint)
{
    const quint64 first = series.firstNumber();
    const std::size_t count = series.points.size();
    std::size_t at = 0;
    while (at < count) {
        const quint64 number = first + at;
        if (number % blockSize == 0 && at + blockSize <= count
            && onBlock(series.blocks[static_cast<std::size_t>(number / blockSize - series.firstBlock)], at)) {
            at += blockSize;
            continue;
        }
        onPoint(series.points[at]);
        ++at;
    }
}

void widen(std::optional<Span> &span, double low, double high)
{
    span = span ? Span{std::min(span->low, low), std::max(span->high, high)} : Span{low, high};
}

} // namespace

std::optional<Span> keyRange(const Series &series, Key key)
{
    if (series.points.empty())
        return std::nullopt;
    // Sample numbers only grow; a device's clock may step back.
    if (key == Key::sample)
        return Span{keyOf(series.points.front(), key), keyOf(series.points.back(), key)};
    std::optional<Span> span;
    scan(
        series,
        [&](const Block &block, std::size_t) {
            widen(span, static_cast<double>(block.earliestMs) / 1000.0, static_cast<double>(block.latestMs) / 1000.0);
            return true;
        },
        [&](const PlotSeriesStore::Point &point) { widen(span, keyOf(point, key), keyOf(point, key)); });
    return span;
}

std::optional<Span> valueRange(const Series &series)
{
    std::optional<Span> span;
    scan(
        series,
        [&](const Block &block, std::size_t) {
            widen(span, block.low, block.high);
            return true;
        },
        [&](const PlotSeriesStore::Point &point) { widen(span, point.value, point.value); });
    return span;
}

QVector<QPointF> outline(const Series &series, Key key, Span shown, int columns)
{
    QVector<QPointF> vertices;
    const std::size_t count = series.points.size();
    if (columns <= 0 || count <= 2 * static_cast<std::size_t>(columns)) {
        vertices.reserve(static_cast<qsizetype>(count));
        for (const PlotSeriesStore::Point &point : series.points)
            vertices.append(QPointF(keyOf(point, key), point.value));
        return vertices;
    }

    struct Column {
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
    };
    std::vector<Column> column(static_cast<std::size_t>(columns));
    const double width = shown.high > shown.low ? shown.high - shown.low : 1.0;
    const double perKey = columns / width;
    // Keys outside the shown span have no column.
    const auto columnOf = [&](double k) -> std::optional<std::size_t> {
        if (k < shown.low || k > shown.high)
            return std::nullopt;
        return std::min(static_cast<std::size_t>((k - shown.low) * perKey), column.size() - 1);
    };
    // Where a column holds many blocks, one across a column edge counts for
    // the column it starts in: its extremes move by less than a pixel, where
    // reading its points one by one would cost most of the drawing.
    const bool dense = count >= 4 * blockSize * static_cast<std::size_t>(columns);
    const auto add = [&](std::size_t at, double low, double high) {
        column[at].low = std::min(column[at].low, low);
        column[at].high = std::max(column[at].high, high);
    };
    scan(
        series,
        [&](const Block &block, std::size_t first) {
            const double earliest = key == Key::time ? static_cast<double>(block.earliestMs) / 1000.0
                                                     : keyOf(series.points[first], key);
            const double latest = key == Key::time ? static_cast<double>(block.latestMs) / 1000.0
                                                   : keyOf(series.points[first + blockSize - 1], key);
            const auto from = columnOf(earliest);
            const auto to = columnOf(latest);
            // Otherwise a block across a column edge is read point by point.
            if (!from || !to || (*to != *from && !(dense && *to == *from + 1)))
                return latest < shown.low || earliest > shown.high;
            add(*from, block.low, block.high);
            return true;
        },
        [&](const PlotSeriesStore::Point &point) {
            if (const auto at = columnOf(keyOf(point, key)))
                add(*at, point.value, point.value);
        });

    vertices.reserve(2 * columns);
    double previous = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t at = 0; at < column.size(); ++at) {
        const Column &c = column[at];
        if (c.low > c.high)
            continue;
        const double k = shown.low + (static_cast<double>(at) + 0.5) / perKey;
        // Enter each column at the end nearer to where the last one left.
        const bool upward = std::isnan(previous) || std::abs(previous - c.low) <= std::abs(previous - c.high);
        vertices.append(QPointF(k, upward ? c.low : c.high));
        if (c.high != c.low)
            vertices.append(QPointF(k, upward ? c.high : c.low));
        previous = upward ? c.high : c.low;
    }
    return vertices;
}

QVector<QPointF> against(const Series &xs, const Series &ys, const std::function<QPointF(double, double)> &toPixel)
{
    QVector<QPointF> vertices;
    auto x = xs.points.begin();
    if (x == xs.points.end())
        return vertices;
    QPoint last(std::numeric_limits<int>::min(), 0);
    for (const PlotSeriesStore::Point &y : ys.points) {
        while (std::next(x) != xs.points.end() && std::next(x)->sample <= y.sample)
            ++x;
        if (x->sample > y.sample)
            continue;
        const QPointF pixel = toPixel(x->value, y.value);
        const QPoint at = pixel.toPoint();
        if (at == last)
            continue;
        last = at;
        vertices.append(pixel);
    }
    return vertices;
}

} // namespace PlotDecimation
