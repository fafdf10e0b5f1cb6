// Long series drawn at a plot's resolution: the block extremes must give the
// same ranges as the points themselves, and a decimated curve must keep every
// spike.
#include "session/plot_decimation.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

using PlotDecimation::Key;
using PlotDecimation::Span;

PlotLine::Value value(const QString &name, double v, std::optional<qint64> deviceTimeMs = {})
{
    return {name, v, {}, 0, deviceTimeMs};
}

// One series "a" of `count` lines with the values `at(i)` and, when given,
// device times `timeAt(i)`, in a store of window `window`.
PlotSeriesStore filled(int window, int count, const std::function<double(int)> &at,
                       const std::function<std::optional<qint64>(int)> &timeAt = {})
{
    PlotSeriesStore store;
    store.setWindow(window);
    for (int i = 0; i < count; ++i)
        store.addLine({value(QStringLiteral("a"), at(i), timeAt ? timeAt(i) : std::nullopt)}, 1000 + i);
    return store;
}

Span bruteForce(const PlotSeriesStore::Series &series, bool values, Key key)
{
    Span span{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
    for (const auto &point : series.points) {
        const double v = values ? point.value : PlotDecimation::keyOf(point, key);
        span = {std::min(span.low, v), std::max(span.high, v)};
    }
    return span;
}

} // namespace

class TestPlotDecimation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // After the window has cut into the first block, and with a last block
    // not yet full, the blocks still give exactly the points' extremes.
    void rangesMatchThePoints_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("deviceClockSteps");
        QTest::newRow("fewer than a block") << 100 << 40 << false;
        QTest::newRow("window cuts a block") << 1000 << 2533 << false;
        QTest::newRow("device clock steps back") << 1000 << 2533 << true;
    }
    void rangesMatchThePoints()
    {
        QFETCH(int, window);
        QFETCH(int, count);
        QFETCH(bool, deviceClockSteps);
        QRandomGenerator random(7);
        std::vector<double> values(static_cast<std::size_t>(count));
        for (double &v : values)
            v = random.bounded(2000.0) - 1000.0;
        const auto store = filled(window, count, [&](int i) { return values[static_cast<std::size_t>(i)]; },
                                  [&](int i) -> std::optional<qint64> {
                                      if (!deviceClockSteps)
                                          return std::nullopt;
                                      return i % 500 * 10; // resets every 500 lines
                                  });
        const auto &series = store.series().front();
        QCOMPARE(series.points.size(), std::size_t(std::min(window, count)));
        for (const Key key : {Key::sample, Key::time}) {
            const Span keys = *PlotDecimation::keyRange(series, key);
            const Span expected = bruteForce(series, false, key);
            QCOMPARE(keys.low, expected.low);
            QCOMPARE(keys.high, expected.high);
        }
        const Span range = *PlotDecimation::valueRange(series);
        const Span expected = bruteForce(series, true, Key::sample);
        QCOMPARE(range.low, expected.low);
        QCOMPARE(range.high, expected.high);
    }

    // A million points at 800 columns: at most two vertices per column, and
    // single-point spikes up and down, wherever they fall, are in the outline.
    void decimationKeepsEverySpike()
    {
        constexpr int count = 1'000'000;
        constexpr int columns = 800;
        const auto wave = [](int i) {
            if (i == 123'457)
                return 5000.0;
            if (i == 999'999)
                return -7000.0;
            return std::sin(i / 5000.0) * 10.0;
        };
        const auto store = filled(PlotSeriesStore::maxWindow, count, wave);
        const auto &series = store.series().front();
        QCOMPARE(series.points.size(), std::size_t(count));
        const Span keys = *PlotDecimation::keyRange(series, Key::sample);
        const QVector<QPointF> outline = PlotDecimation::outline(series, Key::sample, keys, columns);
        QVERIFY(outline.size() <= 2 * columns);
        QVERIFY(outline.size() >= columns);
        const auto [low, high] = std::minmax_element(outline.begin(), outline.end(),
                                                     [](QPointF a, QPointF b) { return a.y() < b.y(); });
        QCOMPARE(high->y(), 5000.0);
        QCOMPARE(low->y(), -7000.0);
        // Each spike stands in its own column.
        QVERIFY(std::abs(high->x() - 123'457) <= double(count) / columns);
        QVERIFY(std::abs(low->x() - 999'999) <= double(count) / columns);
        // Keys go left to right.
        QVERIFY(std::is_sorted(outline.begin(), outline.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); }));
    }

    void fewPointsAreDrawnAsTheyAre()
    {
        const auto store = filled(100, 5, [](int i) { return i * i; });
        const auto &series = store.series().front();
        const QVector<QPointF> outline = PlotDecimation::outline(series, Key::sample, {0, 4}, 800);
        QCOMPARE(outline, (QVector<QPointF>{{0, 0}, {1, 1}, {2, 4}, {3, 9}, {4, 16}}));
    }

    // Pairs from one line ("x:1 y:2") and from lines of their own (">x:" then
    // ">y:"): each y takes the newest x printed before it or with it; a y
    // before any x has no place.
    void valuesAgainstAnotherSeries()
    {
        PlotSeriesStore store;
        const QString x = QStringLiteral("x");
        const QString y = QStringLiteral("y");
        store.addLine({value(y, 99)}, 0);
        store.addLine({value(x, 1), value(y, 10)}, 0);
        store.addLine({value(x, 2), value(y, 20)}, 0);
        store.addLine({value(x, 3)}, 0);
        store.addLine({value(y, 30)}, 0);
        store.addLine({value(y, 31)}, 0); // the same pixel as the last: left out
        const auto identity = [](double a, double b) { return QPointF(a * 100, b); };
        QCOMPARE(PlotDecimation::against(*store.find(x), *store.find(y), [&](double a, double b) {
                     return QPointF(a * 100, std::floor(b / 10) * 10);
                 }),
                 (QVector<QPointF>{{100, 10}, {200, 20}, {300, 30}}));
        QCOMPARE(PlotDecimation::against(*store.find(x), *store.find(y), identity),
                 (QVector<QPointF>{{100, 10}, {200, 20}, {300, 30}, {300, 31}}));
    }

    // Memory stays bounded however many series share it.
    void seriesShareTheLargestHistory()
    {
        PlotSeriesStore store;
        store.setWindow(PlotSeriesStore::maxWindow);
        QCOMPARE(store.capacity(), std::size_t(PlotSeriesStore::maxWindow));
        QList<PlotLine::Value> line;
        for (int i = 0; i < PlotSeriesStore::maxSeries; ++i)
            line.append(value(QString::number(i), i));
        store.addLine(line, 0);
        QCOMPARE(store.capacity(), std::size_t(PlotSeriesStore::maxPoints / PlotSeriesStore::maxSeries));
    }
};

QTEST_GUILESS_MAIN(TestPlotDecimation)
#include "test_plot_decimation.moc"
