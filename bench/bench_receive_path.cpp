// Ingest throughput of the receive path (chunk -> frame -> log line -> trim)
// and the cost of one appended line at small and large log sizes.
#include "session/app_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Feeds `totalBytes` in chunks of `chunkSize` with no pause, so frames close
// at the frame limit, then closes the last one.
double ingestMBps(int chunkSize, int maxLines, qint64 totalBytes)
{
    AppState state;
    state.settings.app.maxLines = maxLines;
    state.settings.autoReplies.clear();
    const QByteArray chunk(chunkSize, 'x');
    QElapsedTimer timer;
    timer.start();
    for (qint64 fed = 0; fed < totalBytes; fed += chunkSize)
        state.onRxRaw(chunk);
    state.flushRx();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    return static_cast<double>(state.rxBytes) / (1024.0 * 1024.0) / seconds;
}

// Nanoseconds per received line once the log holds `maxLines` lines.
double nsPerLineAtLimit(int maxLines)
{
    AppState state;
    state.settings.app.maxLines = maxLines;
    state.settings.autoReplies.clear();
    const QByteArray frame(32, 'y');
    for (int i = 0; i < maxLines; ++i)
        state.addRx(frame, std::nullopt);
    constexpr int measured = 200000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < measured; ++i)
        state.addRx(frame, std::nullopt);
    return static_cast<double>(timer.nsecsElapsed()) / measured;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr qint64 total = 256LL * 1024 * 1024;
    for (int maxLines : {20000, 100000}) {
        for (int chunk : {64, 4096})
            std::printf("ingest  chunk %5d B  maxLines %6d : %8.1f MB/s\n", chunk, maxLines,
                        ingestMBps(chunk, maxLines, total));
    }
    for (int maxLines : {1000, 100000})
        std::printf("per line at %6d lines : %6.1f ns\n", maxLines, nsPerLineAtLimit(maxLines));
    return 0;
}
