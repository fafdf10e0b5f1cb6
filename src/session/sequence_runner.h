#pragma once

#include "codec/frame_match.h"
#include "model/sequence.h"
#include "session/sequence_text.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <map>
#include <optional>

class AppState;

// Runs one sequence at a time against the session's open channel, on the
// event loop: a step that waits (a pause, an answer, a write the link has
// not taken yet) returns and the run goes on when it ends. Sends go through
// the session's send rules; the next step starts once the link has taken the
// bytes, so a sequence never gets ahead of the link.
class SequenceRunner : public QObject {
    Q_OBJECT
public:
    // Frames received and not yet looked at by an expect; older ones go first.
    static constexpr std::size_t maxKeptFrames = 256;
    // Steps that take no time, run back to back, give the event loop a turn
    // after this many (a repeat of counters alone never freezes the window).
    static constexpr int maxStepsInATurn = 1000;

    explicit SequenceRunner(AppState &state, QObject *parent = nullptr);
    ~SequenceRunner() override;

    // Runs `sequence` from its first step. False, and nothing starts, while a
    // run is under way or when it has no steps.
    bool start(const Sequence &sequence);
    // Ends the run where it is, with its summary.
    void stop();

    bool running() const { return running_; }
    const QString &name() const { return sequence_.name; }
    // The step running now, from 0, of stepCount().
    int step() const { return index_; }
    int stepCount() const { return static_cast<int>(sequence_.steps.size()); }
    int passes() const { return passes_; }
    int failures() const { return failures_; }

Q_SIGNALS:
    // One line per step that ran, saying how it went.
    void stepFinished(const QString &outcome);
    // After the summary line; `passed` when the run went to its end with no
    // failed step (every expect passed).
    void finished(bool passed, const QString &summary);
    void progressed();

private:
    enum class Flow { goOn, waiting, ended };

    void advance();
    Flow runStep(const SequenceStep &step);
    Flow send(const SequenceStep &step);
    Flow expect(const SequenceStep &step);
    Flow repeat(const SequenceStep &step);
    void onFrame(const QByteArray &bytes);
    bool tryExpected();
    void expectTimedOut();
    // Ends an asynchronous step and carries on from `next`.
    void resume(int next);
    void fail(const QString &line);
    void finish(bool stopped);
    void report(const QString &outcome);
    QString stepLabel() const;

    AppState &state_;
    Sequence sequence_;
    bool running_ = false;
    bool advancing_ = false;
    bool waiting_ = false;
    // Each start and each finished step move it on; late callbacks of an
    // earlier one see the difference and do nothing.
    int turn_ = 0;
    int index_ = 0;
    int stepsRun_ = 0;
    int passes_ = 0;
    int failures_ = 0;
    SequenceText::Counters counters_;
    // How often each repeat step has sent the run back.
    std::map<int, int> repeated_;
    std::deque<QByteArray> frames_;
    std::optional<FrameMatch> expected_;
    QTimer stepTimer_;
    QElapsedTimer clock_;
    QMetaObject::Connection frameSubscription_;
};
