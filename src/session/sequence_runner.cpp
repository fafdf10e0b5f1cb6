#include "session/sequence_runner.h"

#include "model/futures.h"
#include "session/app_state.h"

#include <algorithm>

SequenceRunner::SequenceRunner(AppState &state, QObject *parent) : QObject(parent), state_(state)
{
    stepTimer_.setSingleShot(true);
}

SequenceRunner::~SequenceRunner()
{
    disconnect(frameSubscription_);
}

bool SequenceRunner::start(const Sequence &sequence)
{
    if (running_ || sequence.steps.isEmpty())
        return false;
    sequence_ = sequence;
    running_ = true;
    waiting_ = false;
    ++turn_;
    index_ = 0;
    stepsRun_ = passes_ = failures_ = 0;
    counters_.clear();
    repeated_.clear();
    frames_.clear();
    expected_.reset();
    clock_.start();
    frameSubscription_ = connect(&state_, &AppState::rxFrame, this,
                                 [this](const QByteArray &bytes) { onFrame(bytes); });
    state_.addSys(tr("序列「%1」开始").arg(sequence_.name));
    state_.notifyListeners();
    Q_EMIT progressed();
    advance();
    return true;
}

void SequenceRunner::stop()
{
    if (running_)
        finish(true);
}

QString SequenceRunner::stepLabel() const
{
    return tr("步骤 %1 %2").arg(index_ + 1).arg(label(sequence_.steps.at(index_).kind));
}

void SequenceRunner::report(const QString &outcome)
{
    ++stepsRun_;
    Q_EMIT stepFinished(outcome);
}

void SequenceRunner::advance()
{
    if (advancing_)
        return;
    advancing_ = true;
    int stepsThisTurn = 0;
    while (running_ && !waiting_) {
        if (index_ < 0 || index_ >= sequence_.steps.size()) {
            finish(false);
            break;
        }
        if (++stepsThisTurn > maxStepsInATurn) {
            const int turn = turn_;
            QTimer::singleShot(0, this, [this, turn] {
                if (turn == turn_)
                    advance();
            });
            break;
        }
        const Flow flow = runStep(sequence_.steps.at(index_));
        if (flow == Flow::waiting)
            waiting_ = true;
        else if (flow == Flow::ended)
            finish(false);
    }
    advancing_ = false;
    Q_EMIT progressed();
}

SequenceRunner::Flow SequenceRunner::runStep(const SequenceStep &step)
{
    switch (step.kind) {
    case StepKind::send:
        return send(step);
    case StepKind::wait: {
        report(tr("%1 %2 ms").arg(stepLabel()).arg(step.ms));
        const int turn = ++turn_;
        const int next = index_ + 1;
        stepTimer_.disconnect(this);
        connect(&stepTimer_, &QTimer::timeout, this, [this, turn, next] {
            if (turn == turn_)
                resume(next);
        });
        stepTimer_.start(std::max(0, step.ms));
        return Flow::waiting;
    }
    case StepKind::expect:
        return expect(step);
    case StepKind::repeat:
        return repeat(step);
    case StepKind::setVar:
    case StepKind::addVar: {
        if (step.variable.isEmpty()) {
            fail(tr("%1：没有计数器名").arg(stepLabel()));
            return Flow::ended;
        }
        qint64 &counter = counters_[step.variable];
        counter = step.kind == StepKind::setVar ? step.value : counter + step.value;
        report(tr("%1 %2 = %3").arg(stepLabel(), step.variable).arg(counter));
        ++index_;
        return Flow::goOn;
    }
    case StepKind::note: {
        const SequenceText::Expanded note = SequenceText::expand(step.text, counters_);
        const QString text = note.missing.isEmpty() ? note.text : step.text;
        state_.addSys(text);
        state_.notifyListeners();
        report(tr("%1：%2").arg(stepLabel(), text));
        ++index_;
        return Flow::goOn;
    }
    }
    ++index_;
    return Flow::goOn;
}

SequenceRunner::Flow SequenceRunner::send(const SequenceStep &step)
{
    const SequenceText::Expanded text = SequenceText::expand(step.text, counters_);
    if (!text.missing.isEmpty()) {
        fail(tr("%1 失败：计数器 ${%2} 没有值（先用「设变量」步骤给它一个值）").arg(stepLabel(), text.missing));
        return Flow::ended;
    }
    if (!state_.connected) {
        fail(tr("%1 失败：通道未打开").arg(stepLabel()));
        return Flow::ended;
    }
    // Answers to what was sent before do not count for this send.
    frames_.clear();
    const std::optional<QFuture<void>> written = state_.transmit(text.text, false, step.hex);
    report(tr("%1 %2").arg(stepLabel(), text.text));
    if (!written) {
        ++index_;
        return Flow::goOn;
    }
    const int turn = ++turn_;
    const int next = index_ + 1;
    whenFinished(*written, this, [this, turn, next](QFuture<void> done) {
        if (turn != turn_)
            return;
        try {
            done.waitForFinished();
        } catch (const std::exception &error) {
            fail(tr("%1 失败：%2").arg(stepLabel(), QString::fromUtf8(error.what())));
            finish(false);
            return;
        }
        resume(next);
    });
    // A write that was done at once has already moved the run on.
    return turn == turn_ ? Flow::waiting : Flow::goOn;
}

SequenceRunner::Flow SequenceRunner::expect(const SequenceStep &step)
{
    const SequenceText::Expanded pattern = SequenceText::expand(step.text, counters_);
    if (!pattern.missing.isEmpty()) {
        fail(tr("%1 失败：计数器 ${%2} 没有值（先用「设变量」步骤给它一个值）").arg(stepLabel(), pattern.missing));
        return Flow::ended;
    }
    expected_.emplace(step.match, pattern.text, step.hex, state_.settings.receive.encoding);
    if (const auto error = expected_->error()) {
        fail(tr("%1 失败：%2").arg(stepLabel(), *error));
        return Flow::ended;
    }
    if (tryExpected()) {
        ++index_;
        return Flow::goOn;
    }
    const int turn = ++turn_;
    stepTimer_.disconnect(this);
    connect(&stepTimer_, &QTimer::timeout, this, [this, turn] {
        if (turn == turn_)
            expectTimedOut();
    });
    stepTimer_.start(std::max(0, step.ms));
    return Flow::waiting;
}

// Looks through the frames kept so far: those before a match, and the match,
// are used up.
bool SequenceRunner::tryExpected()
{
    while (!frames_.empty()) {
        const QByteArray frame = frames_.front();
        frames_.pop_front();
        if (expected_->matches(ReceivedFrame(frame, state_.settings.receive.encoding))) {
            expected_.reset();
            ++passes_;
            report(tr("%1 通过").arg(stepLabel()));
            return true;
        }
    }
    return false;
}

void SequenceRunner::onFrame(const QByteArray &bytes)
{
    if (!running_)
        return;
    frames_.push_back(bytes);
    if (frames_.size() > maxKeptFrames)
        frames_.pop_front();
    if (!waiting_ || !expected_)
        return;
    if (tryExpected()) {
        stepTimer_.stop();
        resume(index_ + 1);
    }
}

void SequenceRunner::expectTimedOut()
{
    const SequenceStep &step = sequence_.steps.at(index_);
    expected_.reset();
    ++failures_;
    const QString line = tr("%1 失败：%2 ms 内没有收到匹配「%3」的数据").arg(stepLabel()).arg(step.ms).arg(step.text);
    state_.addSys(line);
    state_.notifyListeners();
    report(line);
    switch (step.onFail) {
    case FailAction::stop:
        finish(false);
        return;
    case FailAction::next:
        resume(index_ + 1);
        return;
    case FailAction::jump:
        resume(step.target);
        return;
    }
}

SequenceRunner::Flow SequenceRunner::repeat(const SequenceStep &step)
{
    int &done = repeated_[index_];
    ++done;
    if (step.times > 0 && done >= step.times) {
        report(tr("%1 %2/%3 完成").arg(stepLabel()).arg(done).arg(step.times));
        done = 0;
        ++index_;
        return Flow::goOn;
    }
    report(step.times > 0 ? tr("%1 %2/%3").arg(stepLabel()).arg(done).arg(step.times)
                          : tr("%1 第 %2 次").arg(stepLabel()).arg(done));
    index_ = step.target;
    return Flow::goOn;
}

void SequenceRunner::resume(int next)
{
    if (!running_)
        return;
    ++turn_;
    index_ = next;
    waiting_ = false;
    advance();
}

void SequenceRunner::fail(const QString &line)
{
    ++failures_;
    state_.addSys(line);
    state_.notifyListeners();
    report(line);
}

void SequenceRunner::finish(bool stopped)
{
    running_ = false;
    waiting_ = false;
    ++turn_;
    stepTimer_.stop();
    disconnect(frameSubscription_);
    expected_.reset();
    frames_.clear();
    const double seconds = static_cast<double>(clock_.elapsed()) / 1000.0;
    const QString summary = (stopped ? tr("序列「%1」已停止：%2 步，通过 %3，失败 %4，用时 %5 秒")
                                     : tr("序列「%1」结束：%2 步，通过 %3，失败 %4，用时 %5 秒"))
                                .arg(sequence_.name)
                                .arg(stepsRun_)
                                .arg(passes_)
                                .arg(failures_)
                                .arg(seconds, 0, 'f', 2);
    state_.addSys(summary);
    state_.notifyListeners();
    Q_EMIT finished(!stopped && failures_ == 0, summary);
    Q_EMIT progressed();
}
