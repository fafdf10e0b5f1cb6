// Start-up of the program next to cutecom, on the current X display (run it
// under xvfb-run): time from starting the process until its window is on screen,
// and resident memory a second later; medians of several runs.
#include "proc_status.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Failed runs are left out of the figures, so the median may rest on fewer samples. With all 7 it
// is index 3, the true middle; with 6 it is also index 3, the upper of the two middle values.
constexpr int runs = 7;

struct Sample {
    double startMs;
    double rssMiB;
};

// Asks xdotool for matching windows on screen and waits for its answer. Empty output counts as not
// visible, which is also what a machine without xdotool gives.
bool windowVisible(const QString &title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), title});
    search.waitForFinished();
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

// Polls without pausing, so the start time includes the xdotool run that found the window and is
// no finer than one such run.
std::optional<Sample> measure(const QString &program, const QString &title)
{
    // Declared before the process, so the folder is removed after the process object is gone. Each
    // run gets a new one and starts without settings left by the run before.
    QTemporaryDir home; // keeps the program's config.xml out of the way
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVIX_HOME"), home.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    // Started before the process, so that creating it counts towards the figure.
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted())
        return std::nullopt;
    while (!windowVisible(title)) {
        if (clock.elapsed() > 20000 || process.state() != QProcess::Running) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
    }
    const double startMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    QThread::msleep(1000);
    // The status file counts in kB, so 51200 becomes 50 MiB.
    const double rss = procStatusKb("VmRSS", QString::number(process.processId())) / 1024.0;
    process.terminate();
    // The program gets 3 seconds to close by itself before it is killed.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished();
    }
    return Sample{startMs, rss};
}

void report(const char *name, const QString &program, const QString &title)
{
    QList<double> starts, rss;
    for (int i = 0; i < runs; ++i) {
        if (const auto sample = measure(program, title)) {
            starts << sample->startMs;
            rss << sample->rssMiB;
        }
    }
    // Leaves before the lookups below, which need at least one sample.
    if (starts.isEmpty()) {
        std::printf("%-10s could not be measured (%s)\n", name, qPrintable(program));
        return;
    }
    std::sort(starts.begin(), starts.end());
    // Sorted apart from the start times, so the two medians may come from different runs.
    std::sort(rss.begin(), rss.end());
    std::printf("%-10s window shown after %6.0f ms (median of %lld, range %.0f..%.0f), resident %5.1f MiB\n",
                name, starts.at(starts.size() / 2), static_cast<long long>(starts.size()), starts.first(),
                starts.last(), rss.at(rss.size() / 2));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "Needs an X display: xvfb-run -a %s\n", argv[0]);
        return 1;
    }
    const QString quorvix = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/host/quorvix");
    report("quorvix", quorvix, QStringLiteral("Quorvix - "));
    const QString cutecom = QStandardPaths::findExecutable(QStringLiteral("cutecom"));
    if (cutecom.isEmpty())
        std::printf("cutecom    not installed (apt-get install cutecom)\n");
    else
        report("cutecom", cutecom, QStringLiteral("CuteCom"));
    return 0;
}
