// The plot of received numbers: renders the main window with three curves in
// both themes (PNGs to a temporary folder), times one repaint of eight series
// of 2 000 points (the default window) and of 100 000 points each, and shows
// that memory stays bounded by the window however many lines arrive.
#include "proc_status.h"
#include "host/app_window.h"
#include "session/app_state.h"
#include "session/plot_feed.h"
#include "ui/home_page.h"
#include "ui/plot/plot_view.h"
#include "ui/theme/theme_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int seriesCount = 8;

// `count` lines of `series` labelled values, as a device would print them.
QByteArray lines(qint64 first, int count, int series)
{
    QByteArray out;
    for (qint64 i = first; i < first + count; ++i) {
        for (int s = 0; s < series; ++s) {
            const double value = (s + 1) * 10.0 * std::sin(double(i) / (40.0 + 15.0 * s)) + 30.0 * s;
            out += (s ? " ch" : "ch") + QByteArray::number(s + 1) + ':' + QByteArray::number(value, 'f', 2);
        }
        out += "\r\n";
    }
    return out;
}

void screenshots(const QTemporaryDir &dir)
{
    const QByteArray temperatures = [] {
        QByteArray out;
        for (int i = 0; i < 300; ++i)
            out += "temp:" + QByteArray::number(22 + 3 * std::sin(i / 25.0), 'f', 2) + " hum:"
                   + QByteArray::number(45 + 8 * std::cos(i / 40.0), 'f', 1) + " fan:"
                   + QByteArray::number((i / 60) % 2 ? 35 : 12) + "\r\n";
        return out;
    }();
    for (const bool dark : {true, false}) {
        AppState state;
        state.settings.app.dark = dark;
        state.settings.receive.plotShown = true;
        AppWindow window(state);
        window.open();
        window.page().resize(AppWindow::size);
        state.addRx(temperatures, QStringLiteral("COM3"));
        QTest::qWait(400);
        const QString path = dir.filePath(dark ? QStringLiteral("plot_dark.png") : QStringLiteral("plot_light.png"));
        window.page().grab().save(path);
        std::printf("screenshot %s\n", qPrintable(path));
    }
}

void repaint(int points)
{
    AppState state;
    state.settings.receive.plotShown = true;
    state.settings.receive.plotWindow = points;
    PlotView view(state);
    new ThemeController(state, &view);
    view.resize(1100, 600);
    view.show();
    QTest::qWait(100);
    for (qint64 first = 0; first < points; first += 1000)
        state.addRx(lines(first, 1000, seriesCount), QStringLiteral("COM3"));
    QTRY_COMPARE_WITH_TIMEOUT(view.feed().store().series().back().points.size(), std::size_t(points), 20000);
    QTest::qWait(200);
    std::vector<double> ms;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Every layer drawn afresh into the buffer, then the buffer onto the widget.
        QMetaObject::invokeMethod(view.canvas(), "replot", Qt::DirectConnection);
        view.canvas()->repaint();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("repaint of %d series x %zu points: median %.2f ms, worst %.2f ms\n", seriesCount,
                view.feed().store().series().back().points.size(), ms[ms.size() / 2], ms.back());
}

void memory()
{
    AppState state;
    state.logs.clear();
    state.settings.app.maxLines = 10;
    state.settings.receive.plotShown = true;
    PlotFeed feed(state);
    const long before = static_cast<long>(procStatusKb("VmRSS"));
    constexpr int perFrame = 1000;
    for (int round = 1; round <= 3; ++round) {
        for (qint64 first = 0; first < 1'000'000; first += perFrame)
            state.addRx(lines(first, perFrame, seriesCount), QStringLiteral("COM3"));
        std::printf("after %d M lines of %d series: %zu points per series (window %d), RSS +%ld kB\n", round,
                    seriesCount, feed.store().series().front().points.size(), feed.store().window(),
                    static_cast<long>(procStatusKb("VmRSS")) - before);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    dir.setAutoRemove(false);
    memory();
    screenshots(dir);
    repaint(PlotSeriesStore::defaultWindow);
    repaint(PlotSeriesStore::maxWindow);
    return 0;
}
