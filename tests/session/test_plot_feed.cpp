#include "session/app_state.h"
#include "session/plot_csv.h"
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

// A device's line: the value it prints beside each sequence number.
QByteArray printed(int seq)
{
    return "seq=" + QByteArray::number(seq) + " a=" + QByteArray::number(100 + seq * 0.5) + "\n";
}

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
        state.onRxRaw("a:1\r\na:", device);
        state.onRxRaw("b:7", other); // another peer's line does not join the first one's
        state.onRxRaw("2\r", device);
        state.onRxRaw("\na:3\n", device);
        state.onRxRaw("\r\n", other);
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

    // A point takes the time its own line ended, not its frame's; a device's
    // own time wins.
    void pointsTakeTheirLineEndTimeAndShareALineSample()
    {
        AppState state;
        qint64 nowMs = 1'700'000'000'123;
        state.clock = [&nowMs] { return QDateTime::fromMSecsSinceEpoch(nowMs); };
        state.settings.receive.plotShown = true;
        PlotFeed feed(state);
        state.onRxRaw("x:1 y:2\nnothing here\ny:", device);
        nowMs += 40;
        state.onRxRaw("3\n>z:1600000000000:5\n", device);
        const auto &series = feed.store().series();
        QCOMPARE(series.size(), std::size_t(3));
        QCOMPARE(series[0].points[0].timeMs, qint64(1'700'000'000'123));
        QCOMPARE(series[1].points[1].timeMs, qint64(1'700'000'000'163));
        QCOMPARE(series[2].points[0].timeMs, qint64(1'600'000'000'000));
        QCOMPARE(series[0].points[0].sample, qint64(0));
        QCOMPARE(series[1].points[0].sample, qint64(0));
        QCOMPARE(series[1].points[1].sample, qint64(1)); // the line without numbers takes no sample
    }

    // Labels are read in the session's encoding.
    void labelsInTheChosenEncoding()
    {
        AppState state;
        state.settings.receive.encoding = TextEncoding::gb18030;
        state.settings.receive.plotShown = true;
        PlotFeed feed(state);
        state.onRxRaw(QByteArray::fromHex("CEC2B6C83A32332E350A"), device); // "温度:23.5\n"
        QCOMPARE(plotted(feed), (Plotted{{u"温度"_qs, {23.5}}}));
    }

    void overlongPartialLineIsDroppedToItsEnd()
    {
        AppState state;
        state.settings.receive.plotShown = true;
        PlotFeed feed(state);
        state.onRxRaw("v:1\n" + QByteArray(PlotFeed::maxLineBytes, '9'), device);
        state.onRxRaw(QByteArray(10, '9') + "\nv:2\n", device);
        QCOMPARE(plotted(feed), (Plotted{{u"v"_qs, {1, 2}}}));
    }

    void seriesBeyondTheLimitAreRefusedWithOneLogLine()
    {
        AppState state;
        state.settings.receive.plotShown = true;
        PlotFeed feed(state);
        QByteArrayList fields;
        for (int i = 1; i <= PlotSeriesStore::maxSeries + 1; ++i)
            fields.append("s" + QByteArray::number(i) + ":" + QByteArray::number(i));
        const QString first = u"s"_qs + QString::number(PlotSeriesStore::maxSeries + 1);
        const auto refusals = [&] {
            const QStringList texts = sysTexts(state);
            return int(std::count_if(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(first); }));
        };
        state.onRxRaw(fields.join(' ') + "\n", device);
        state.onRxRaw(fields.join(' ') + "\n", device);
        QCOMPARE(feed.store().series().size(), std::size_t(PlotSeriesStore::maxSeries));
        QCOMPARE(feed.store().series().back().name, u"s"_qs + QString::number(PlotSeriesStore::maxSeries));
        QCOMPARE(refusals(), 1);

        // After a clear the plot starts over, and says so again when it fills up.
        state.clearLogs();
        QVERIFY(feed.store().series().empty());
        state.onRxRaw(fields.join(' ') + "\n", device);
        QCOMPARE(refusals(), 1);
    }

    void overlongNamesAreRefusedWithOneLogLine()
    {
        AppState state;
        state.settings.receive.plotShown = true;
        PlotFeed feed(state);
        const QByteArray longName(PlotSeriesStore::maxNameLength + 1, 'n');
        const QByteArray longest(PlotSeriesStore::maxNameLength, 'm');
        state.onRxRaw(longName + ":1 " + longest + ":2\n" + longName + "x:3\n", device);
        QCOMPARE(plotted(feed), (Plotted{{QString::fromLatin1(longest), {2}}}));
        const QStringList texts = sysTexts(state);
        QCOMPARE(std::count_if(texts.begin(), texts.end(), [](const QString &t) { return t.contains(u"nnnn"); }), 1);
    }

    void aSeriesCanBeRemovedAndComesBackWhenPrinted()
    {
        AppState state;
        state.settings.receive.plotShown = true;
        PlotFeed feed(state);
        state.onRxRaw("a:1 b:2\n", device);
        feed.removeSeries(QStringLiteral("a"));
        QCOMPARE(plotted(feed), (Plotted{{u"b"_qs, {2}}}));
        state.onRxRaw("a:3 b:4\n", device);
        QCOMPARE(plotted(feed), (Plotted{{u"a"_qs, {3}}, {u"b"_qs, {2, 4}}}));
        QCOMPARE(feed.store().series().back().name, QStringLiteral("a")); // a new slot, at the end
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
        state.onRxRaw(lines, device);
        for (const auto &series : feed.store().series()) {
            QCOMPARE(series.points.size(), std::size_t(PlotSeriesStore::minWindow));
            QCOMPARE(series.added, quint64(250));
        }
        QCOMPARE(feed.store().series()[0].points.back().value, 249.0);

        state.settings.receive.plotWindow = 150;
        state.touch();
        QCOMPARE(feed.store().window(), 150);
        state.onRxRaw(lines, device);
        QCOMPARE(feed.store().series()[0].points.size(), std::size_t(150));
        QCOMPARE(feed.store().series()[0].points.front().value, 100.0);
    }

    void hiddenPlotReadsNothingAndSkipsTheLineItSawBegin()
    {
        AppState state;
        PlotFeed feed(state);
        state.onRxRaw("a:1\n", device);
        state.onRxRaw("a:2\nb:", device); // "b:" is cut off while hidden
        QVERIFY(feed.store().series().empty());
        state.settings.receive.plotShown = true;
        state.onRxRaw("5 c:6\na:3\n", device);
        QCOMPARE(plotted(feed), (Plotted{{u"a"_qs, {3}}}));
        // A hidden plot that saw whole lines misses nothing of the next one.
        state.settings.receive.plotShown = false;
        state.onRxRaw("a:4\n", device);
        state.settings.receive.plotShown = true;
        state.onRxRaw("a:5\n", device);
        QCOMPARE(plotted(feed), (Plotted{{u"a"_qs, {3, 5}}}));
    }

    // Bytes missed or cut off at an edge never join the bytes after it: the
    // exported plot holds only pairs the device printed.
    void aLineCutAtAnEdgeIsThrownAway_data()
    {
        QTest::addColumn<QString>("edge");
        QTest::addColumn<QByteArrayList>("afterwards");
        QTest::addColumn<QList<int>>("seqs");
        const QByteArray rest = printed(4).sliced(10); // "seq=4 a=10" was received before the edge
        QTest::newRow("pause") << u"pause"_qs << QByteArrayList{rest + printed(5) + "seq=6 a=1", "03\n" + printed(7)}
                               << QList<int>{1, 2, 3, 7};
        QTest::newRow("clear") << u"clear"_qs << QByteArrayList{rest + printed(5)} << QList<int>{5};
        QTest::newRow("serial port opened again") << u"reopen"_qs << QByteArrayList{"5\n" + printed(5)}
                                                  << QList<int>{1, 2, 3, 5};
    }
    void aLineCutAtAnEdgeIsThrownAway()
    {
        QFETCH(QString, edge);
        QFETCH(QByteArrayList, afterwards);
        AppState state;
        state.settings.receive.plotShown = true;
        state.connected = true;
        PlotFeed feed(state);
        state.onRxRaw(printed(1) + printed(2) + printed(3) + printed(4).first(10));
        if (edge == u"pause") {
            state.togglePause();
            state.onRxRaw(afterwards.takeFirst()); // dropped
            state.togglePause();
        } else if (edge == u"clear") {
            state.clearLogs();
        } else {
            state.connected = false;
            state.notifyListeners();
            state.connected = true;
            state.notifyListeners();
        }
        for (const QByteArray &bytes : afterwards)
            state.onRxRaw(bytes);

        QList<QByteArray> rows = PlotCsv::render(feed.store()).trimmed().split('\n');
        QCOMPARE(rows.takeFirst().trimmed(), QByteArray("sample,time,seq,a"));
        QList<int> seqs;
        for (const QByteArray &row : rows) {
            const QList<QByteArray> cells = row.trimmed().split(',');
            QCOMPARE(cells.size(), 4);
            seqs.append(cells[2].toInt());
            QCOMPARE(cells[3].toDouble(), 100 + seqs.back() * 0.5);
        }
        QTEST(seqs, "seqs");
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
