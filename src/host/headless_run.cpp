#include "host/headless_run.h"

#include "host/command_line.h"
#include "host/start_request.h"
#include "model/futures.h"
#include "session/app_state.h"
#include "session/sequence_runner.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int passed = 0;
constexpr int failed = 1;
constexpr int unusable = 2;

void printLine(std::FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stream);
    std::fflush(stream);
}

// The session's lines since `from` that say why the open failed.
void printOpenFailure(const AppState &state, std::size_t from)
{
    for (std::size_t i = from; i < state.logs.size(); ++i) {
        if (state.logs[i].text)
            printLine(stderr, *state.logs[i].text);
    }
}

} // namespace

int runHeadless(const StartRequest &request)
{
    AppState state;
    // A run for a test bench leaves config.xml as it found it.
    state.settings.app.autoSave = false;
    const Sequence *found = state.findSequence(request.runSequence);
    if (!found) {
        printLine(stderr, QCoreApplication::translate("HeadlessRun", "没有名为「%1」的序列").arg(request.runSequence));
        return unusable;
    }
    const Sequence sequence = *found;
    applyStartRequest(state, request);

    SequenceRunner &runner = state.sequenceRunner();
    QObject::connect(&runner, &SequenceRunner::stepFinished, &state,
                     [](const QString &outcome) { printLine(stdout, outcome); });
    QObject::connect(&runner, &SequenceRunner::finished, &state, [](bool allPassed, const QString &summary) {
        printLine(stdout, summary);
        QCoreApplication::exit(allPassed ? passed : failed);
    });

    // From inside the event loop, so that an open that ends at once can end the run.
    QTimer::singleShot(0, &state, [&state, &runner, sequence] {
        const std::size_t openedFrom = state.logs.size();
        whenFinished(state.openLink(), &state, [&state, &runner, sequence, openedFrom](QFuture<void>) {
            if (!state.connected) {
                printOpenFailure(state, openedFrom);
                QCoreApplication::exit(unusable);
                return;
            }
            printLine(stdout, state.logs.back().text.value_or(QString()));
            if (!runner.start(sequence)) {
                printLine(stderr, QCoreApplication::translate("HeadlessRun", "序列「%1」没有步骤").arg(sequence.name));
                QCoreApplication::exit(unusable);
            }
        });
    });
    return QCoreApplication::exec();
}
