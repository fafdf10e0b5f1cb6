#pragma once

#include "codec/plot_line_parser.h"

#include <QString>

#include <deque>
#include <optional>
#include <vector>

// The numbers read from received lines, one series per name, each holding only
// its newest `window` points.
class PlotSeriesStore {
public:
    static constexpr int maxSeries = 16;
    static constexpr int minWindow = 100;
    static constexpr int maxWindow = 100000;
    static constexpr int defaultWindow = 2000;

    struct Point {
        qint64 sample; // the line's number among all lines that gave a value; shared by that line's values
        qint64 timeMs; // when the line's frame was received, milliseconds since the epoch
        double value;
    };

    struct Series {
        QString name;
        std::deque<Point> points; // oldest first
        quint64 added = 0;        // points ever added, so a reader can tell which are new
    };

    // Adds one line's values under one sample number. Names beyond the first
    // `maxSeries` are refused; returns the first refused name, if any.
    std::optional<QString> addLine(const QList<PlotLine::Value> &values, qint64 timeMs);

    // Clamped to minWindow..maxWindow; a smaller window drops the oldest points at once.
    void setWindow(int points);
    int window() const { return window_; }

    void clear();

    const std::vector<Series> &series() const { return series_; }

private:
    Series *seriesNamed(const QString &name);

    std::vector<Series> series_;
    int window_ = defaultWindow;
    qint64 nextSample_ = 0;
};
