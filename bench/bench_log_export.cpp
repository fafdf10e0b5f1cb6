// Exports a log of 100,000 lines of 4 KiB as CSV through the receive panel
// and reports the time, the longest stall of the UI thread (the largest gap
// between ticks of a 1 ms timer) and how much the peak memory grew beyond
// the log itself. The file goes to a temporary folder and is removed.
#include "proc_status.h"
#include "session/app_state.h"
#include "ui/receive/receive_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int lineCount = 100000;
constexpr qsizetype lineBytes = 4096;

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("QUORVIX_HOME", home.path().toLocal8Bit());

    AppState state;
    state.settings.app.maxLines = lineCount;
    state.settings.app.showSourcePrefix = false;
    ReceivePanel panel(state);
    panel.resize(900, 600);
    panel.show();
    for (int i = 0; i < lineCount; ++i)
        state.addRx(QByteArray(lineBytes, char('A' + i % 26)), std::nullopt);
    state.notifyListeners();
    QTest::qWait(200);
    const qint64 before = procStatusKb("VmHWM") / 1024;

    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.restart());
    });
    ticker.start(1);
    sinceTick.start();

    QElapsedTimer total;
    total.start();
    panel.exportTo(home.filePath(QStringLiteral("log.csv")));
    while (panel.isExporting())
        QTest::qWait(5);
    const qint64 elapsed = total.elapsed();
    const qint64 fileMiB = QFile(home.filePath(QStringLiteral("log.csv"))).size() / (1024 * 1024);

    std::printf("export of %d lines of %lld B: %lld ms, file %lld MiB, longest UI stall %lld ms, "
                "peak memory +%lld MiB over the log\n",
                lineCount, static_cast<long long>(lineBytes), static_cast<long long>(elapsed),
                static_cast<long long>(fileMiB), static_cast<long long>(longestStall),
                static_cast<long long>(procStatusKb("VmHWM") / 1024 - before));
    return 0;
}
