#pragma once

#include "codec/plot_line_parser.h"

#include <QString>

#include <deque>
#include <optional>
#include <vector>

// The numbers read from received lines, one series per name, each holding only
// its newest `window` points, and all of them together at most `maxPoints`.
// Each series also keeps the extremes of every `blockSize` points, so that a
// drawing or a range over a million points reads a few thousand blocks.
class PlotSeriesStore {
public:
    static constexpr int maxSeries = 64;
    // A longer name is no label a device prints on purpose.
    static constexpr qsizetype maxNameLength = 32;
    static constexpr int minWindow = 100;
    static constexpr int maxWindow = 1000000;
    static constexpr int defaultWindow = 2000;
    // Sixteen full series; more series share it (about 400 MB at most).
    static constexpr qint64 maxPoints = 16LL * maxWindow;
    static constexpr int blockSize = 64;

    struct Point {
        qint64 sample; // the line's number among all lines that gave a value; shared by that line's values
        qint64 timeMs; // when the line ended here, or the device's own time, ms since the epoch
        double value;
    };

    // The extremes of the points numbered [k * blockSize, (k + 1) * blockSize)
    // among all a series was ever given.
    struct Block {
        double low;
        double high;
        qint64 earliestMs;
        qint64 latestMs;
    };

    struct Series {
        QString name;
        QString unit;             // as last printed with a value
        std::deque<Point> points; // oldest first
        quint64 added = 0;        // points ever added, so a reader can tell which are new
        std::deque<Block> blocks; // from the block holding points.front()
        quint64 firstBlock = 0;   // number of blocks.front()

        // The number among all points ever added of points.front().
        quint64 firstNumber() const { return added - points.size(); }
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
    // Points each series keeps: the window, or its share of maxPoints when
    // more than sixteen series share them.
    std::size_t capacity() const;

    void clear();

    const std::vector<Series> &series() const { return series_; }
    const Series *find(const QString &name) const;

private:
    std::optional<std::size_t> seriesNamed(const QString &name, Refused &refused);
    static void append(Series &series, const Point &point);
    static void trim(Series &series, std::size_t keep);

    std::vector<Series> series_;
    int window_ = defaultWindow;
    qint64 nextSample_ = 0;
};
