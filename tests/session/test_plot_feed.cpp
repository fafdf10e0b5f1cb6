#include "session/app_state.h"
#include "session/plot_feed.h"
#include "support/ble_session_fixture.h"
#include "support/session_fixture.h"

#include <QTest>

namespace {

// Each series' name and values, oldest first.
QMap<QString, QList<double>> plotted(const PlotFeed &feed)
{
    QMap<QString, QList<double>> result;
    for (const PlotSeriesStore::Series &series : feed.store().series()) {
        QList<double> &values = result[series.name];
        for (const PlotSeriesStore::Point &point : series.points)
            values.append(point.value);
    }
    return result;
}

using Plotted = QMap<QString, QList<double>>;

const QString device = QStringLiteral("COM3");

} // namespace

class TestPlotFeed : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void linesSpanFramesPerSource()
    {
        AppState state;
        state.settings.receive.plotShown = true;
        PlotFeed feed(state);
        const QString other = QStringLiteral("127.0.0.1:5000");
        state.addRx("a:1\r\na:", device);
        state.addRx("b:7", other); // another peer's line does not join the first one's
        state.addRx("2\r", device);
        state.addRx("\na:3\n", device);
        state.addRx("\r\n", other);
        QCOMPARE(plotted(feed), (Plotted{{u"a"_qs, {1, 2, 3}}, {u"b"_qs, {7}}}));
    }

    void bleNotificationsCutMidLine()
    {
        BleSession ble;
        ble.state.settings.receive.plotShown = true;
        PlotFeed feed(ble.state);
        QVERIFY(ble.connect());
        const QString id = BleSession::device().id;
        // A 20-byte MTU cuts lines anywhere; a pause between notifications closes frames.
        for (const QByteArray &chunk : {QByteArray("rpm:1200 volt:11.9"), QByteArray("8\nrpm:1210 vo"),
                                        QByteArray("lt:11.97\n")}) {
            const qint64 before = ble.state.rxFrames;
            ble.central->notifyValue(id, gatt::uartTx, chunk);
            QTRY_COMPARE(ble.state.rxFrames, before + 1);
        }
        QCOMPARE(plotted(feed), (Plotted{{u"rpm"_qs, {1200, 1210}}, {u"volt"_qs, {11.98, 11.97}}}));
    }

    void pointsKeepTheirFrameTimeAndShareALineSample()
    {
        AppState state;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
        state.clock = [at] { return at; };
        state.settings.receive.plotShown = true;
        PlotFeed feed(state);
        state.addRx("x:1 y:2\nnothing here\ny:3\n", device);
        const auto &series = feed.store().series();
        QCOMPARE(series.size(), std::size_t(2));
        QCOMPARE(series[0].points[0].timeMs, at.toMSecsSinceEpoch());
        QCOMPARE(series[0].points[0].sample, qint64(0));
        QCOMPARE(series[1].points[0].sample, qint64(0));
        QCOMPARE(series[1].points[1].sample, qint64(1)); // the line without numbers takes no sample
    }

    void overlongPartialLineIsDroppedToItsEnd()
    {
        AppState state;
        state.settings.receive.plotShown = true;
        PlotFeed feed(state);
        state.addRx("v:1\n" + QByteArray(PlotFeed::maxLineBytes, '9'), device);
        state.addRx(QByteArray(10, '9') + "\nv:2\n", device);
        QCOMPARE(plotted(feed), (Plotted{{u"v"_qs, {1, 2}}}));
    }

    void seventeenthSeriesIsRefusedWithOneLogLine()
    {
        AppState state;
        state.settings.receive.plotShown = true;
        PlotFeed feed(state);
        QByteArrayList fields;
        for (int i = 1; i <= 17; ++i)
            fields.append("s" + QByteArray::number(i) + ":" + QByteArray::number(i));
        const auto refusals = [&] {
            const QStringList texts = sysTexts(state);
            return int(std::count_if(texts.begin(), texts.end(), [](const QString &t) { return t.contains(u"s17"); }));
        };
        state.addRx(fields.join(' ') + "\n", device);
        state.addRx(fields.join(' ') + "\n", device);
        QCOMPARE(feed.store().series().size(), std::size_t(PlotSeriesStore::maxSeries));
        QCOMPARE(feed.store().series().back().name, QStringLiteral("s16"));
        QCOMPARE(refusals(), 1);

        // After a clear the plot starts over, and says so again when it fills up.
        state.clearLogs();
        QVERIFY(feed.store().series().empty());
        state.addRx(fields.join(' ') + "\n", device);
        QCOMPARE(refusals(), 1);
    }

    void windowBoundsEverySeries()
    {
        AppState state;
        state.settings.receive.plotShown = true;
        state.settings.receive.plotWindow = 5; // below the least window: held at it
        PlotFeed feed(state);
        QCOMPARE(feed.store().window(), PlotSeriesStore::minWindow);
        QByteArray lines;
        for (int i = 0; i < 250; ++i)
            lines += "a:" + QByteArray::number(i) + " b:" + QByteArray::number(-i) + "\n";
        state.addRx(lines, device);
        for (const auto &series : feed.store().series()) {
            QCOMPARE(series.points.size(), std::size_t(PlotSeriesStore::minWindow));
            QCOMPARE(series.added, quint64(250));
        }
        QCOMPARE(feed.store().series()[0].points.back().value, 249.0);

        state.settings.receive.plotWindow = 150;
        state.touch();
        QCOMPARE(feed.store().window(), 150);
        state.addRx(lines, device);
        QCOMPARE(feed.store().series()[0].points.size(), std::size_t(150));
        QCOMPARE(feed.store().series()[0].points.front().value, 100.0);
    }

    void hiddenPlotReadsNothingAndSkipsTheLineItSawBegin()
    {
        AppState state;
        PlotFeed feed(state);
        state.addRx("a:1\n", device);
        state.addRx("a:2\nb:", device); // "b:" is cut off while hidden
        QVERIFY(feed.store().series().empty());
        state.settings.receive.plotShown = true;
        state.addRx("5 c:6\na:3\n", device);
        QCOMPARE(plotted(feed), (Plotted{{u"a"_qs, {3}}}));
        // A hidden plot that saw whole lines misses nothing of the next one.
        state.settings.receive.plotShown = false;
        state.addRx("a:4\n", device);
        state.settings.receive.plotShown = true;
        state.addRx("a:5\n", device);
        QCOMPARE(plotted(feed), (Plotted{{u"a"_qs, {3, 5}}}));
    }

    void pausedInputAddsNothing()
    {
        AppState state;
        state.settings.receive.plotShown = true;
        PlotFeed feed(state);
        state.togglePause();
        state.onRxRaw("a:1\n"); // dropped at once
        state.togglePause();
        state.onRxRaw("a:2\n");
        QTRY_COMPARE(plotted(feed), (Plotted{{u"a"_qs, {2}}}));
    }
};

QTEST_GUILESS_MAIN(TestPlotFeed)
#include "test_plot_feed.moc"
