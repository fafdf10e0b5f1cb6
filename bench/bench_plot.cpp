// The plot of received numbers: renders the main window fed an ESP32 boot log
// followed by Teleplot lines, and one series drawn against another (XY), in
// both themes and both languages, and with forty series (PNGs to a temporary
// folder, or to the folder given as the first argument); times repaints
// (median and worst of 30) of sixteen series of 2 000 points (the default
// window) and of 1 000 000 points each, with the memory they take; and shows
// that memory stays bounded by the window however many lines arrive.
#include "proc_status.h"
#include "host/app_window.h"
#include "session/workspace.h"
#include "session/app_state.h"
#include "session/plot_feed.h"
#include "ui/home_page.h"
#include "ui/language.h"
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

constexpr int seriesCount = 16;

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

// What an ESP32 prints from reset: the ROM's banner and the bootloader's
// log, none of it a series.
const QByteArray esp32Boot = "ets Jun  8 2016 00:22:57\r\n\r\n"
                             "rst:0x1 (POWERON_RESET),boot:0x13 (SPI_FAST_FLASH_BOOT)\r\n"
                             "configsip: 0, SPIWP:0xee\r\n"
                             "clk_drv:0x00,q_drv:0x00,d_drv:0x00,cs0_drv:0x00,hd_drv:0x00,wp_drv:0x00\r\n"
                             "mode:DIO, clock div:1\r\n"
                             "load:0x3fff0030,len:1184\r\nload:0x40078000,len:13232\r\n"
                             "ho 0 tail 12 room 4\r\nentry 0x400805e4\r\n"
                             "\x1b[0;32mI (29) boot: ESP-IDF v4.4.1 2nd stage bootloader\x1b[0m\r\n"
                             "\x1b[0;32mI (31) boot: compile time 12:00:00\x1b[0m\r\n"
                             "\x1b[0;32mI (345) cpu_start: Starting scheduler on PRO CPU.\x1b[0m\r\n";

QByteArray teleplot()
{
    QByteArray out;
    for (int i = 0; i < 300; ++i)
        out += ">temp:" + QByteArray::number(22 + 3 * std::sin(i / 25.0), 'f', 2) + "\xC2\xA7\xC2\xB0""C\n>hum:"
               + QByteArray::number(45 + 8 * std::cos(i / 40.0), 'f', 1) + "\xC2\xA7%|g\n>fan:"
               + QByteArray::number((i / 60) % 2 ? 35 : 12) + "\n";
    return out;
}

// A Lissajous figure: x and y printed on one line.
QByteArray lissajous()
{
    QByteArray out;
    for (int i = 0; i < 600; ++i)
        out += "x:" + QByteArray::number(10 * std::sin(i / 30.0), 'f', 3) + " y:"
               + QByteArray::number(6 * std::sin(i / 20.0 + 0.5), 'f', 3) + "\r\n";
    return out;
}

QByteArray manySeries()
{
    QByteArray out;
    for (int i = 0; i < 200; ++i) {
        for (int s = 1; s <= 40; ++s)
            out += "sensor_channel_" + QByteArray::number(s) + "_temperature:"
                   + QByteArray::number(s * 2 + 3 * std::sin(i / (10.0 + s)), 'f', 2) + ' ';
        out += "\r\n";
    }
    return out;
}

void screenshot(const QDir &dir, const QString &name, bool dark, const QByteArray &bytes, const QString &xSeries = {})
{
    Workspace workspace;
    AppState &state = workspace.session(0);
    state.settings.app.dark = dark;
    state.settings.receive.plotShown = true;
    state.settings.receive.plotXSeries = xSeries;
    AppWindow window(workspace);
    window.open();
    window.window().resize(AppWindow::preferredSize);
    state.onRxRaw(bytes);
    QTest::qWait(400);
    const QString path = dir.filePath(name + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    window.window().grab().save(path);
    std::printf("screenshot %s\n", qPrintable(path));
}

void screenshots(const QDir &dir)
{
    for (const QStringView language : {Language::chinese, Language::english}) {
        Language::apply(language.toString());
        for (const bool dark : {true, false}) {
            screenshot(dir, u"plot_esp32_teleplot_"_qs + language.toString(), dark, esp32Boot + teleplot());
            screenshot(dir, u"plot_xy_"_qs + language.toString(), dark, lissajous(), QStringLiteral("x"));
        }
    }
    Language::apply(Language::chinese.toString());
    screenshot(dir, QStringLiteral("plot_forty_series"), true, manySeries());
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
    state.settings.app.maxLines = 10;
    const long before = static_cast<long>(procStatusKb("VmRSS"));
    for (qint64 first = 0; first < points; first += 1000) {
        state.onRxRaw(lines(first, 1000, seriesCount));
        state.flushRx();
    }
    QTRY_COMPARE_WITH_TIMEOUT(view.feed().store().series().back().points.size(), std::size_t(points), 600000);
    QTest::qWait(200);
    std::size_t stored = 0;
    for (const PlotSeriesStore::Series &series : view.feed().store().series())
        stored += series.points.size() * sizeof(PlotSeriesStore::Point) + series.blocks.size() * sizeof(PlotSeriesStore::Block);
    std::printf("%d series x %d points: store %zu kB, RSS +%ld kB\n", seriesCount, points, stored / 1024,
                static_cast<long>(procStatusKb("VmRSS")) - before);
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
            state.onRxRaw(lines(first, perFrame, seriesCount));
        std::printf("after %d M lines of %d series: %zu points per series (window %d), RSS +%ld kB\n", round,
                    seriesCount, feed.store().series().front().points.size(), feed.store().window(),
                    static_cast<long>(procStatusKb("VmRSS")) - before);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    scratch.setAutoRemove(false);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path());
    memory();
    screenshots(dir);
    repaint(PlotSeriesStore::defaultWindow);
    repaint(PlotSeriesStore::maxWindow);
    return 0;
}
