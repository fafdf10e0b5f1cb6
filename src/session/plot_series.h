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
    static constexpr int maxSeries = 64;
    // A longer name is no label a device prints on purpose.
    static constexpr qsizetype maxNameLength = 32;
    static constexpr int minWindow = 100;
    static constexpr int maxWindow = 100000;
    static constexpr int defaultWindow = 2000;

    struct Point {
        qint64 sample; // the line's number among all lines that gave a value; shared by that line's values
        qint64 timeMs; // when the line ended here, or the device's own time, ms since the epoch
        double value;
    };

    struct Series {
        QString name;
        QString unit;             // as last printed with a value
        std::deque<Point> points; // oldest first
        quint64 added = 0;        // points ever added, so a reader can tell which are new
    };

    // The first name of a line that found no series, for each reason.
    struct Refused {
        std::optional<QString> full;    // all maxSeries slots taken
        std::optional<QString> tooLong; // longer than maxNameLength
    };

    // Adds one line's values under one sample number; a name that comes again
    // in the line starts the next sample. `timeMs` is for values without a
    // device time.
    Refused addLine(const QList<PlotLine::Value> &values, qint64 timeMs);

    // Forgets one series; its name takes a new slot when it comes again.
    void remove(const QString &name);

    // Clamped to minWindow..maxWindow; a smaller window drops the oldest points at once.
    void setWindow(int points);
    int window() const { return window_; }

    void clear();

    const std::vector<Series> &series() const { return series_; }

private:
    std::optional<std::size_t> seriesNamed(const QString &name, Refused &refused);

    std::vector<Series> series_;
    int window_ = defaultWindow;
    qint64 nextSample_ = 0;
};
