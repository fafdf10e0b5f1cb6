// How the BLE tab holds up under a scan flood: advertising reports are fed to
// the session as fast as the loop takes them (each one announces a change) while
// the tab is shown, and the bench reports the time to first list N devices, the
// reports handled per second, the tab's redraws and the longest stall of the
// event loop while the list stays the same length.
#include "session/app_state.h"
#include "ui/controls/surface.h"
#include "ui/tabs/ble_tab.h"
#include "ui/tabs/device_tile.h"
#include "ui/theme/theme_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int runMs = 3000;
constexpr int reportsPerTurn = 50;
constexpr int probeMs = 5;
constexpr int longGapMs = 33; // two frames

BleScanResult report(int device, int sequence)
{
    BleScanResult result;
    result.deviceId = QStringLiteral("AA:BB:CC:%1:%2").arg(device / 256, 2, 16, QLatin1Char('0')).arg(device % 256, 2, 16, QLatin1Char('0'));
    result.rawName = QStringLiteral("Sensor-%1").arg(device);
    // Unique, so that the bench can tell which report a tile shows.
    result.rssi = -sequence;
    result.serviceUuids = {QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb")};
    return result;
}

void run(int devices)
{
    AppState state;
    state.settings.ble.dedup = false;
    // In a scroller, as the channel panel shows it.
    Surface column(&Pal::bar);
    new ThemeController(state, &column);
    auto *layout = new QVBoxLayout(&column);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *tab = new BleTab(state);
    scroll->setWidget(tab);
    layout->addWidget(scroll);
    column.resize(340, 900);
    column.show();
    QCoreApplication::processEvents();
    QElapsedTimer firstList;
    firstList.start();
    for (int i = 0; i < devices; ++i)
        state.onBleScanResult(report(i, 0));
    while (tab->deviceTiles().size() < devices)
        QCoreApplication::processEvents();
    const qint64 listMs = firstList.elapsed();

    int redraws = 0;
    qint64 longestGap = 0;
    int longGaps = 0;
    QElapsedTimer sinceProbe;
    sinceProbe.start();
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 gap = sinceProbe.restart();
        longestGap = std::max(longestGap, gap);
        longGaps += gap > longGapMs ? 1 : 0;
    });
    probe.start(probeMs);

    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    int lastShown = 0;
    while (clock.elapsed() < runMs) {
        for (int i = 0; i < reportsPerTurn; ++i, ++sent)
            state.onBleScanResult(report(sent % devices, sent));
        QCoreApplication::processEvents();
        // Every report is newer than the last, so a change means a redraw.
        const int shown = tab->deviceTiles().first()->device().rssi + tab->deviceTiles().last()->device().rssi;
        if (shown != lastShown) {
            ++redraws;
            lastShown = shown;
        }
    }
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("%4d devices: listed in %4lld ms; flood %8.0f reports/s, %5.1f redraws/s, longest loop stall %lld ms, %d over %d ms\n",
                devices, static_cast<long long>(listMs), sent / seconds, redraws / seconds,
                static_cast<long long>(longestGap), longGaps, longGapMs);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const int devices : {10, 50, 200})
        run(devices);
    return 0;
}
