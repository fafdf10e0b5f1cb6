// The plot of received numbers: lines from a real link become curves, the
// controls change what is drawn and how, and the exports write what is plotted.
#include "session/app_state.h"
#include "session/plot_feed.h"
#include "support/loopback_session.h"
#include "support/ui_session.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/num_box.h"
#include "ui/plot/plot_view.h"
#include "ui/receive/config_bar.h"
#include "ui/receive/footer.h"
#include "ui/receive/log_view.h"
#include "ui/receive/receive_panel.h"
#include "ui/theme/pal.h"
#include "ui/theme/series_colors.h"

#include <QFile>
#include <QMenu>
#include <QWheelEvent>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// A receive panel on screen over a session whose TCP client is open to a
// loopback peer, with the plot switched on.
struct PlotFixture {
    LoopbackSession link;
    ReceivePanel *panel = nullptr;
    std::unique_ptr<ThemedWindow> window;

    PlotFixture()
    {
        QVERIFY(link.open());
        panel = new ReceivePanel(link.state);
        window = std::make_unique<ThemedWindow>(link.state, panel, QSize(1100, 600));
        click(panel->configBar()->plotChip());
        // Shown and laid out, so that clicks land on the plot's controls.
        QTRY_VERIFY(plot()->isVisible() && !plot()->besideChip()->rect().isEmpty()
                    && !plot()->canvas()->rect().isEmpty());
    }
    PlotView *plot() const { return panel->plotView(); }
    void send(const QByteArray &bytes)
    {
        link.peer->write(bytes);
        link.peer->flush();
    }
};

} // namespace

class TestPlotView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void linesFromALoopbackLinkBecomeCurves()
    {
        PlotFixture fixture;
        // One line cut across two writes far enough apart to make two frames.
        fixture.send("temp:23.5 hum:41 p:10");
        QTRY_COMPARE(fixture.link.state.rxFrames, 1);
        fixture.send("13\r\ntemp:24 hum:40.5 p:1012\r\n");
        QTRY_COMPARE(fixture.plot()->seriesNames(), (QStringList{u"temp"_qs, u"hum"_qs, u"p"_qs}));
        QTRY_COMPARE(fixture.plot()->lastDrawnValue(QStringLiteral("p")), std::optional<double>(1012));
        QCOMPARE(fixture.plot()->lastDrawnValue(QStringLiteral("temp")), std::optional<double>(24));
        QCOMPARE(fixture.plot()->lastDrawnValue(QStringLiteral("hum")), std::optional<double>(40.5));
        const auto &stored = fixture.plot()->feed().store().series();
        QCOMPARE(stored[2].points.front().value, 1013.0);

        // The y axis fits the curves.
        const auto [low, high] = fixture.plot()->valueRange();
        QVERIFY(low < 23.5 && high > 1013);

        // The footer's clear empties the plot too.
        auto *clear = fixture.panel->footer()->findChildren<IconAction *>().at(2);
        click(clear);
        QTRY_VERIFY(fixture.plot()->seriesNames().isEmpty());
    }

    void shownBesideOrInPlaceOfTheLogAndRemembered()
    {
        PlotFixture fixture;
        AppState &state = fixture.link.state;
        QVERIFY(state.settings.receive.plotShown);
        QVERIFY(fixture.panel->logView()->isVisible());
        click(fixture.plot()->besideChip());
        QTRY_VERIFY(!fixture.panel->logView()->isVisible());
        QVERIFY(fixture.plot()->isVisible());
        fixture.plot()->xAxisDropdown()->setValue(true);
        Q_EMIT fixture.plot()->xAxisDropdown()->changed(true);
        fixture.plot()->windowBox()->setValue(500);
        Q_EMIT fixture.plot()->windowBox()->changed(500);
        QTRY_COMPARE(fixture.plot()->feed().store().window(), 500);

        state.saveConfig();
        AppState reread;
        QCOMPARE(reread.settings.receive.plotShown, true);
        QCOMPARE(reread.settings.receive.plotBeside, false);
        QCOMPARE(reread.settings.receive.plotTimeAxis, true);
        QCOMPARE(reread.settings.receive.plotWindow, 500);

        click(fixture.panel->configBar()->plotChip());
        QTRY_VERIFY(!fixture.plot()->isVisible());
        QVERIFY(fixture.panel->logView()->isVisible());
    }

    void legendReadOutAndFixedRange()
    {
        PlotFixture fixture;
        PlotView *plot = fixture.plot();
        fixture.send("1,10\r\n2,20\r\n3,30\r\n");
        QTRY_COMPARE(plot->lastDrawnValue(QStringLiteral("2")), std::optional<double>(30));

        // A click on a legend entry hides its curve, a second shows it again.
        QWidget *canvas = plot->canvas();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, plot->legendEntry(1).center());
        QVERIFY(!plot->isSeriesShown(QStringLiteral("2")));
        QVERIFY(plot->isSeriesShown(QStringLiteral("1")));
        QVERIFY(plot->valueRange().second < 10); // fitted to what is shown
        QTest::mouseClick(canvas, Qt::LeftButton, {}, plot->legendEntry(1).center());
        QVERIFY(plot->isSeriesShown(QStringLiteral("2")));

        // The read-out at the right edge of the plot area names the newest values.
        const QRect area = plot->curveArea();
        const QString text = plot->readOutAt(QPoint(area.right() - 1, area.center().y()));
        QVERIFY2(text.contains(u"1  3") && text.contains(u"2  30"), qPrintable(text));
        QVERIFY(plot->readOutAt(QPoint(1, 1)).isEmpty());

        // A fixed range stays put while the values leave it, and fits again when released.
        click(plot->fixedRangeChip());
        QVERIFY(plot->fixedRange());
        const auto fixed = plot->valueRange();
        fixture.send("4,400\r\n");
        QTRY_COMPARE(plot->lastDrawnValue(QStringLiteral("2")), std::optional<double>(400));
        QCOMPARE(plot->valueRange(), fixed);
        click(plot->fixedRangeChip());
        QVERIFY(plot->valueRange().second > 400);
    }

    // Forty series: the first sixteen drawn, the rest listed to be shown; the
    // legend stays within a third of the plot's width and scrolls.
    void manySeriesKeepTheLegendSmall()
    {
        PlotFixture fixture;
        PlotView *plot = fixture.plot();
        const auto name = [](int i) { return QStringLiteral("sensor_channel_%1_temperature").arg(i); };
        QByteArray line;
        for (int i = 1; i <= 40; ++i)
            line += name(i).toLatin1() + ':' + QByteArray::number(i) + ' ';
        fixture.send(line + "\r\n");
        QTRY_COMPARE(plot->seriesNames().size(), 40);
        QVERIFY(plot->isSeriesShown(name(PlotView::shownByDefault)));
        QVERIFY(!plot->isSeriesShown(name(PlotView::shownByDefault + 1)));

        QWidget *canvas = plot->canvas();
        QTRY_VERIFY(!plot->legendEntry(0).isEmpty());
        QRect legend;
        for (int i = 0; i < 40; ++i)
            legend |= plot->legendEntry(i);
        QVERIFY2(legend.width() <= canvas->width() / 3 && legend.bottom() <= canvas->height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(legend.width()).arg(legend.height())
                                .arg(canvas->width()).arg(canvas->height())));
        // Beside the curves, never over them.
        QVERIFY(!legend.intersects(plot->curveArea()));
        QVERIFY(plot->curveArea().width() >= canvas->width() / 2);
        QVERIFY(plot->legendEntry(39).isEmpty()); // out of view until scrolled to

        for (int turn = 0; turn < 40 && plot->legendEntry(39).isEmpty(); ++turn) {
            const QPointF at = legend.center();
            QWheelEvent wheel(at, canvas->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(canvas, &wheel);
            QApplication::processEvents();
        }
        QTRY_VERIFY(!plot->legendEntry(39).isEmpty());
        QTRY_VERIFY(plot->legendEntry(0).isEmpty());

        // A click on a listed series draws it.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, plot->legendEntry(39).center());
        QVERIFY(plot->isSeriesShown(name(40)));
    }

    void aSeriesIsRemovedFromTheLegendWithoutClearingTheLog()
    {
        PlotFixture fixture;
        PlotView *plot = fixture.plot();
        fixture.send("a:1 b:2\r\n");
        QTRY_COMPARE(plot->seriesNames(), (QStringList{u"a"_qs, u"b"_qs}));
        QTRY_VERIFY(!plot->legendEntry(0).isEmpty());
        const auto logLines = fixture.link.state.logs.size();
        QTest::mouseClick(plot->canvas(), Qt::RightButton, {}, plot->legendEntry(0).center());
        QTRY_VERIFY(plot->legendMenu()->isVisible());
        plot->legendMenu()->actions().last()->trigger();
        QTRY_COMPARE(plot->seriesNames(), (QStringList{u"b"_qs}));
        QCOMPARE(fixture.link.state.logs.size(), logLines);
        fixture.send("b:3 a:4\r\n");
        QTRY_COMPARE(plot->seriesNames(), (QStringList{u"b"_qs, u"a"_qs}));
        QTRY_COMPARE(plot->lastDrawnValue(QStringLiteral("a")), std::optional<double>(4));
    }

    // One series against another: chosen in the x axis drop-down, drawn with
    // the x series' values as keys, kept in the settings.
    void xyModeDrawsOneSeriesAgainstAnother()
    {
        PlotFixture fixture;
        PlotView *plot = fixture.plot();
        AppState &state = fixture.link.state;
        fixture.send("x:1 y:20\r\nx:3 y:40\r\nx:2 y:10\r\n");
        QTRY_COMPARE(plot->lastDrawnValue(QStringLiteral("y")), std::optional<double>(10));
        MiniDropdown *axis = plot->xAxisDropdown();
        const int index = axis->findData(QStringLiteral("x"));
        QVERIFY(index >= 2); // after time and sample
        QCOMPARE(axis->findData(QStringLiteral("y")), index + 1);
        axis->setCurrentIndex(index);
        Q_EMIT axis->changed(axis->itemData(index));
        QCOMPARE(state.settings.receive.plotXSeries, QStringLiteral("x"));

        // The x axis spans x's values, not the sample numbers 0..2.
        const QRect area = plot->curveArea();
        QTRY_VERIFY(plot->readOutAt(area.topLeft() + QPoint(1, 1)).startsWith(u"x  "));
        const QString left = plot->readOutAt(QPoint(area.left() + 1, area.center().y()));
        const QString right = plot->readOutAt(QPoint(area.right() - 1, area.center().y()));
        const auto xOf = [](const QString &text) { return text.section(u'\n', 0, 0).section(u' ', -1).toDouble(); };
        QVERIFY2(xOf(left) < 1 && xOf(left) > 0.8 && xOf(right) > 3 && xOf(right) < 3.2,
                 qPrintable(left + u" / "_qs + right));
        const auto [low, high] = plot->valueRange();
        QVERIFY(low < 10 && low > 5 && high > 40 && high < 45);

        // y's curve is drawn; x, being the axis, draws none.
        plot->readOutAt(QPoint(1, 1));
        QTest::qWait(100); // the queued redraw
        const QImage picture = plot->canvas()->grab().toImage();
        const auto pixelsOf = [&](int series) {
            const QColor colour = seriesColor(Pal::dark(), true, series);
            int count = 0;
            for (int py = area.top(); py <= area.bottom(); ++py) {
                for (int px = area.left(); px <= area.right(); ++px) {
                    const QColor c = picture.pixelColor(px, py);
                    count += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                                 + std::abs(c.blue() - colour.blue())
                             < 40;
                }
            }
            return count;
        };
        QVERIFY(pixelsOf(1) > 20);
        QCOMPARE(pixelsOf(0), 0);

        state.saveConfig();
        AppState reread;
        QCOMPARE(reread.settings.receive.plotXSeries, QStringLiteral("x"));
        // A plot opened on those settings shows the choice before x prints.
        PlotView opened(reread);
        QCOMPARE(opened.xAxisDropdown()->value(), QVariant(QStringLiteral("x")));
        QTRY_COMPARE(axis->value(), QVariant(QStringLiteral("x")));

        // Back to sample numbers.
        axis->setValue(false);
        Q_EMIT axis->changed(false);
        QVERIFY(state.settings.receive.plotXSeries.isEmpty());
        QCOMPARE(state.settings.receive.plotTimeAxis, false);
        QTRY_VERIFY(plot->readOutAt(QPoint(area.left() + 1, area.center().y())).startsWith(u"#0"));
    }

    // The plot is shown, hidden, squeezed to nothing and given room again
    // without ever trying to paint while it has no size.
    void neverPaintsWithoutASize()
    {
        // Qt Test takes the warnings the painter prints.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QPainter|inactive painter")));
        {
            PlotFixture fixture;
            fixture.send("a:1 b:2\r\n");
            QTRY_COMPARE(fixture.plot()->lastDrawnValue(QStringLiteral("b")), std::optional<double>(2));
            fixture.window->resize(1100, 40);
            QTest::qWait(100);
            fixture.send("a:3 b:4\r\n");
            QTRY_COMPARE(fixture.plot()->lastDrawnValue(QStringLiteral("b")), std::optional<double>(4));
            QTest::qWait(100);
            fixture.window->resize(1100, 600);
            QTest::qWait(100);
            QTest::mouseClick(fixture.panel->configBar()->plotChip(), Qt::LeftButton);
            QTest::mouseClick(fixture.panel->configBar()->plotChip(), Qt::LeftButton);
            QTest::qWait(100);
        }
    }

    void followsTheTheme()
    {
        PlotFixture fixture;
        QWidget *canvas = fixture.plot()->canvas();
        const auto corner = [canvas] { return canvas->grab().toImage().pixelColor(2, 2); };
        QTRY_COMPARE(corner(), Pal::dark().bg);
        fixture.link.state.setDark(false);
        QTRY_COMPARE(corner(), Pal::light().bg);
    }

    void exportsWriteWhatIsPlotted()
    {
        PlotFixture fixture;
        fixture.send("a:1 b:2\r\nb:3\r\n");
        QTRY_COMPARE(fixture.plot()->lastDrawnValue(QStringLiteral("b")), std::optional<double>(3));
        QTemporaryDir dir;
        const QString csvPath = dir.filePath(QStringLiteral("plot.csv"));
        fixture.plot()->exportCsv(csvPath);
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = csv.readAll().split('\n');
        QCOMPARE(rows.size(), 4); // header, two samples, the empty rest after the last line break
        QCOMPARE(rows[0], QByteArray("sample,time,a,b\r"));
        QVERIFY2(rows[1].startsWith("0,") && rows[1].endsWith(",1,2\r"), rows[1].constData());
        QVERIFY2(rows[2].startsWith("1,") && rows[2].endsWith(",,3\r"), rows[2].constData());

        const QString pngPath = dir.filePath(QStringLiteral("plot.png"));
        fixture.plot()->exportPng(pngPath);
        const QImage picture(pngPath);
        QCOMPARE(picture.size(), fixture.plot()->canvas()->size());
    }
};

QTEST_MAIN(TestPlotView)
#include "test_plot_view.moc"
