// What following sessions costs a merged log: one session floods at its line
// limit while another keeps old rows in front of the trimmed ones, and every
// 1,000 lines (about what a painted frame sees in a flood) the merged log
// catches up; one line in twenty is read late and goes back in line. Reports
// the time per line merged, the longest catch-up, and the time to read the
// rows a view shows.
#include "session/app_state.h"
#include "session/merged_log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int limit = 100000;
constexpr int floodLines = 1000000;
constexpr int linesPerCatchUp = 1000;

void receive(AppState &state, const QByteArray &line, qint64 stamp)
{
    state.onRxRaw(line, {}, {{line.size(), stamp}});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("QUORVIX_HOME", home.path().toLocal8Bit());

    AppState flooding;
    AppState steady;
    for (AppState *state : {&flooding, &steady}) {
        state->settings.app.maxLines = limit;
        state->settings.receive.framing = Framing::lines;
        state->settings.app.showSourcePrefix = false;
    }
    MergedLog merged([](const AppState &) { return QString(); });
    merged.setSessions({&flooding, &steady});

    qint64 stamp = Stamp::now();
    const QByteArray line("0123456789abcdef0123456789abcdef\n");
    for (int i = 0; i < limit / 2; ++i)
        receive(steady, line, stamp += 1000);
    merged.size();

    qint64 catchingUp = 0;
    qint64 longest = 0;
    QElapsedTimer timer;
    for (int i = 1; i <= floodLines; ++i) {
        stamp += 1000;
        receive(flooding, line, i % 20 == 0 ? stamp - 500000 : stamp);
        if (i % linesPerCatchUp != 0)
            continue;
        timer.start();
        merged.size();
        const qint64 took = timer.nsecsElapsed();
        catchingUp += took;
        longest = std::max(longest, took);
    }

    constexpr int visibleRows = 50;
    timer.start();
    qint64 bytes = 0;
    for (qsizetype row = merged.size() - visibleRows; row < merged.size(); ++row)
        bytes += merged.row(row).line.data.value_or(QByteArray()).size();
    const qint64 reading = timer.nsecsElapsed();

    std::printf("rows merged: %lld of %lld appended\n", static_cast<long long>(merged.size()),
                static_cast<long long>(flooding.appendedLines + steady.appendedLines));
    std::printf("catch-up per line: %.0f ns, longest catch-up of %d lines: %.2f ms\n",
                double(catchingUp) / floodLines, linesPerCatchUp, double(longest) / 1e6);
    std::printf("reading the last %d rows: %.1f us (%lld bytes)\n", visibleRows, double(reading) / 1e3,
                static_cast<long long>(bytes));
    return 0;
}
