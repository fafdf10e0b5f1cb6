#include "ui/dialogs/sequence_dialog.h"

#include "codec/frame_match.h"
#include "session/app_state.h"
#include "session/sequence_runner.h"
#include "ui/controls/app_button.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/field_row.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/num_box.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/tone_label.h"
#include "ui/refresh_gate.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

constexpr int maxWaitMs = 3600000;
constexpr int maxTimes = 1000000;
constexpr int listHeight = 230;
constexpr int labelWidth = 64;

template <typename E> void fillWith(MiniDropdown *dropdown, std::initializer_list<E> members)
{
    for (const E member : members)
        dropdown->addItem(label(member), static_cast<int>(member));
}

QWidget *withUnit(QWidget *box, const QString &unit)
{
    return spreadRow({box, new ToneLabel(unit, &Pal::textMuted, uiFont(11))}, {}, 4);
}

// `main` taking the width, `side` after it.
QWidget *widening(QWidget *main, QWidget *side)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(main, 1);
    layout->addWidget(side);
    return row;
}

} // namespace

SequenceDialog::SequenceDialog(AppState &state, QWidget *parent)
    : AppDialog(parent, QSize(maxWidth, QWIDGETSIZE_MAX), QMargins(18, 14, 18, 12)), state_(state),
      sequences_(new MiniDropdown), name_(new AppInput({})), steps_(new QListWidget), kind_(new MiniDropdown),
      text_(new AppInput({})), hex_(new ChipButton(QStringLiteral("HEX"))), match_(new MiniDropdown),
      ms_(new NumBox(0, 0, maxWaitMs)), onFail_(new MiniDropdown), target_(new NumBox(1, 1, 1)),
      times_(new NumBox(1, 0, maxTimes)), variable_(new AppInput({})), value_(new NumBox(0, 0, maxTimes)),
      problem_(new ToneLabel({}, &Pal::error, uiFont(11))),
      run_(new AppButton(AppButton::Look::filled, tr("运行"), Icon::playArrow))
{
    sequences_->setObjectName(QStringLiteral("sequences"));
    sequences_->setLeastWidth(180);
    name_->setObjectName(QStringLiteral("name"));
    name_->setHint(tr("序列名，命令行 --run 用它"));
    auto *addSequence = new AppButton(AppButton::Look::text, tr("新建序列"), Icon::add);
    auto *removeSequence = new AppButton(AppButton::Look::text, tr("删除序列"), Icon::deleteOutline);
    connect(sequences_, &MiniDropdown::changed, this, [this](const QVariant &value) { selectSequence(value.toInt()); });
    connect(addSequence, &QAbstractButton::clicked, this, &SequenceDialog::addSequence);
    connect(removeSequence, &QAbstractButton::clicked, this, &SequenceDialog::removeSequence);
    connect(name_, &AppInput::changed, this, [this](const QString &text) {
        if (Sequence *sequence = current()) {
            sequence->name = text;
            state_.touch();
        }
    });

    steps_->setObjectName(QStringLiteral("steps"));
    steps_->setFixedHeight(listHeight);
    steps_->setFont(monoSmall().font);
    connect(steps_, &QListWidget::currentRowChanged, this, [this](int row) {
        stepIndex_ = row;
        showStep();
    });
    auto *addStep = new AppButton(AppButton::Look::outlined, tr("添加步骤"), Icon::add);
    auto *up = new AppButton(AppButton::Look::outlined, tr("上移"), Icon::arrowUpward);
    auto *down = new AppButton(AppButton::Look::outlined, tr("下移"), Icon::arrowDownward);
    auto *removeStep = new AppButton(AppButton::Look::outlined, tr("删除步骤"), Icon::deleteOutline);
    connect(addStep, &QAbstractButton::clicked, this, &SequenceDialog::addStep);
    connect(up, &QAbstractButton::clicked, this, [this] { moveStep(-1); });
    connect(down, &QAbstractButton::clicked, this, [this] { moveStep(1); });
    connect(removeStep, &QAbstractButton::clicked, this, &SequenceDialog::removeStep);

    auto *stepColumn = new QWidget;
    auto *stepLayout = new QVBoxLayout(stepColumn);
    stepLayout->setContentsMargins(0, 0, 0, 0);
    stepLayout->setSpacing(6);
    stepLayout->addWidget(steps_);
    stepLayout->addWidget(spreadRow({addStep, up, down, removeStep}, {}, 6));

    auto *body = new QHBoxLayout;
    body->setSpacing(14);
    body->addWidget(stepColumn, 3);
    body->addWidget(stepFields(), 2);

    auto *close = new AppButton(AppButton::Look::text, tr("关闭"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    run_->setObjectName(QStringLiteral("run"));
    connect(run_, &QAbstractButton::clicked, this, &SequenceDialog::run);

    QVBoxLayout *column = this->column();
    column->setSpacing(10);
    column->addWidget(header(Icon::playArrow, tr("序列")));
    column->addWidget(spreadRow({sequences_, name_}, {addSequence, removeSequence}, 8));
    column->addLayout(body);
    column->addWidget(spreadRow({new ToneLabel(tr("发送步骤按发送区的行尾和校验设置发送；${n} / ${n:04X} 代入计数器。"),
                                               &Pal::textMuted, uiFont(11))},
                                {close, run_}, 8));
    needsSequence_ = {name_, stepColumn, removeSequence};

    new RefreshGate(state_, this, [this] { refresh(); });
    connect(&state_.sequenceRunner(), &SequenceRunner::progressed, this, [this] { refresh(); });
    selectSequence(state_.settings.sequences.isEmpty() ? -1 : 0);
}

QWidget *SequenceDialog::stepFields()
{
    kind_->setObjectName(QStringLiteral("kind"));
    fillWith(kind_, {StepKind::send, StepKind::wait, StepKind::expect, StepKind::repeat, StepKind::setVar,
                     StepKind::addVar, StepKind::note});
    fillWith(match_, {MatchMode::contains, MatchMode::equals, MatchMode::startsWith, MatchMode::regex});
    fillWith(onFail_, {FailAction::stop, FailAction::next, FailAction::jump});
    text_->setObjectName(QStringLiteral("text"));
    text_->setMonospace(true);
    hex_->setSmall(true);
    ms_->setObjectName(QStringLiteral("ms"));
    target_->setObjectName(QStringLiteral("target"));
    times_->setObjectName(QStringLiteral("times"));
    variable_->setObjectName(QStringLiteral("variable"));
    variable_->setHint(QStringLiteral("n"));
    value_->setObjectName(QStringLiteral("value"));
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);
    for (NumBox *box : {ms_, target_, times_, value_})
        box->setFixedWidth(90);

    connect(kind_, &MiniDropdown::changed, this,
            [this](const QVariant &v) { editStep([&](SequenceStep &s) { s.kind = static_cast<StepKind>(v.toInt()); }); });
    connect(match_, &MiniDropdown::changed, this, [this](const QVariant &v) {
        const auto mode = static_cast<MatchMode>(v.toInt());
        // A pattern that is no regular expression is not taken as one.
        if (mode == MatchMode::regex && FrameMatch::regexError(text_->text())) {
            showStep();
            problem_->setText(*FrameMatch::regexError(text_->text()));
            problem_->show();
            return;
        }
        editStep([&](SequenceStep &s) { s.match = mode; });
    });
    connect(text_, &AppInput::changed, this, [this](const QString &text) {
        const SequenceStep *step = current() && stepIndex_ >= 0 ? &current()->steps.at(stepIndex_) : nullptr;
        const auto error = step && step->kind == StepKind::expect && step->match == MatchMode::regex
                               ? FrameMatch::regexError(text)
                               : std::nullopt;
        problem_->setText(error.value_or(QString()));
        problem_->setVisible(error.has_value());
        // The step keeps its last expression that compiles.
        if (!error)
            editStep([&](SequenceStep &s) { s.text = text; });
    });
    connect(hex_, &QAbstractButton::clicked, this, [this] { editStep([](SequenceStep &s) { s.hex = !s.hex; }); });
    connect(ms_, &NumBox::changed, this, [this](int ms) { editStep([&](SequenceStep &s) { s.ms = ms; }); });
    connect(onFail_, &MiniDropdown::changed, this, [this](const QVariant &v) {
        editStep([&](SequenceStep &s) { s.onFail = static_cast<FailAction>(v.toInt()); });
    });
    connect(target_, &NumBox::changed, this, [this](int shown) { editStep([&](SequenceStep &s) { s.target = shown - 1; }); });
    connect(times_, &NumBox::changed, this, [this](int times) { editStep([&](SequenceStep &s) { s.times = times; }); });
    connect(variable_, &AppInput::changed, this,
            [this](const QString &name) { editStep([&](SequenceStep &s) { s.variable = name.trimmed(); }); });
    connect(value_, &NumBox::changed, this, [this](int value) { editStep([&](SequenceStep &s) { s.value = value; }); });

    textRow_ = new FieldRow(tr("内容"), widening(text_, hex_), labelWidth);
    matchRow_ = new FieldRow(tr("方式"), match_, labelWidth);
    msRow_ = new FieldRow(tr("时长"), withUnit(ms_, QStringLiteral("ms")), labelWidth);
    onFailRow_ = new FieldRow(tr("失败时"), onFail_, labelWidth);
    targetRow_ = new FieldRow(tr("到步骤"), spreadRow({target_}, {}, 0), labelWidth);
    timesRow_ = new FieldRow(tr("次数"), withUnit(times_, tr("（0 为直到停止）")), labelWidth);
    variableRow_ = new FieldRow(tr("计数器"), variable_, labelWidth);
    valueRow_ = new FieldRow(tr("数值"), spreadRow({value_}, {}, 0), labelWidth);

    fields_ = new QWidget;
    auto *layout = new QVBoxLayout(fields_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new FieldRow(tr("类型"), kind_, labelWidth));
    for (QWidget *row : {static_cast<QWidget *>(textRow_), static_cast<QWidget *>(problem_),
                         static_cast<QWidget *>(matchRow_), static_cast<QWidget *>(msRow_),
                         static_cast<QWidget *>(onFailRow_), static_cast<QWidget *>(targetRow_),
                         static_cast<QWidget *>(timesRow_), static_cast<QWidget *>(variableRow_),
                         static_cast<QWidget *>(valueRow_)})
        layout->addWidget(row);
    layout->addStretch(1);
    return fields_;
}

QString SequenceDialog::describe(const SequenceStep &step)
{
    switch (step.kind) {
    case StepKind::send:
        return tr("发送 %1%2").arg(step.text, step.hex ? QStringLiteral(" [HEX]") : QString());
    case StepKind::wait:
        return tr("等待 %1 ms").arg(step.ms);
    case StepKind::expect: {
        QString failure = label(step.onFail);
        if (step.onFail == FailAction::jump)
            failure += tr(" 步骤 %1").arg(step.target + 1);
        return tr("期望 %1「%2」%3 ms 内，否则%4").arg(label(step.match), step.text).arg(step.ms).arg(failure);
    }
    case StepKind::repeat:
        return step.times > 0 ? tr("重复：回到步骤 %1，共 %2 次").arg(step.target + 1).arg(step.times)
                              : tr("重复：回到步骤 %1，直到停止").arg(step.target + 1);
    case StepKind::setVar:
        return QStringLiteral("%1 = %2").arg(step.variable).arg(step.value);
    case StepKind::addVar:
        return QStringLiteral("%1 += %2").arg(step.variable).arg(step.value);
    case StepKind::note:
        return tr("备注 %1").arg(step.text);
    }
    return {};
}

Sequence *SequenceDialog::current()
{
    if (sequenceIndex_ < 0 || sequenceIndex_ >= state_.settings.sequences.size())
        return nullptr;
    return &state_.settings.sequences[sequenceIndex_];
}

void SequenceDialog::refresh()
{
    if (sequenceIndex_ >= state_.settings.sequences.size())
        sequenceIndex_ = state_.settings.sequences.isEmpty() ? -1 : 0;
    showSequences();
    showSteps();
    showStep();
}

void SequenceDialog::showSequences()
{
    sequences_->clear();
    for (qsizetype i = 0; i < state_.settings.sequences.size(); ++i) {
        const QString name = state_.settings.sequences.at(i).name;
        sequences_->addItem(name.isEmpty() ? tr("（未命名）") : name, static_cast<int>(i));
    }
    sequences_->setValue(sequenceIndex_);
    const Sequence *sequence = current();
    if (shownSequence_ != sequenceIndex_)
        name_->showRecord(sequence ? sequence->name : QString());
    shownSequence_ = sequenceIndex_;
    for (QWidget *widget : needsSequence_)
        widget->setEnabled(sequence != nullptr);
    const SequenceRunner &runner = state_.sequenceRunner();
    run_->setEnabled(sequence && !sequence->steps.isEmpty() && state_.connected && !runner.running());
}

void SequenceDialog::showSteps()
{
    const Sequence *sequence = current();
    const QSignalBlocker quiet(steps_);
    steps_->clear();
    if (!sequence)
        return;
    for (qsizetype i = 0; i < sequence->steps.size(); ++i)
        steps_->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(describe(sequence->steps.at(i))));
    if (stepIndex_ >= steps_->count())
        stepIndex_ = steps_->count() - 1;
    steps_->setCurrentRow(stepIndex_);
}

void SequenceDialog::showStep()
{
    const Sequence *sequence = current();
    const bool shown = sequence && stepIndex_ >= 0 && stepIndex_ < sequence->steps.size();
    fields_->setEnabled(shown);
    const SequenceStep step = shown ? sequence->steps.at(stepIndex_) : SequenceStep{};
    // Another step in the same fields: its texts replace whatever was typed.
    const std::pair showing{sequenceIndex_, stepIndex_};
    const bool otherStep = showing != shownStep_;
    shownStep_ = showing;
    kind_->setValue(static_cast<int>(step.kind));
    if (otherStep) {
        text_->showRecord(step.text);
        variable_->showRecord(step.variable);
    }
    hex_->setSelected(step.hex);
    match_->setValue(static_cast<int>(step.match));
    ms_->setValue(step.ms);
    onFail_->setValue(static_cast<int>(step.onFail));
    const int stepCount = shown ? static_cast<int>(sequence->steps.size()) : 1;
    target_->setRange(1, stepCount);
    target_->setValue(step.target + 1);
    times_->setValue(step.times);
    value_->setValue(step.value);

    const StepKind kind = step.kind;
    const bool texts = kind == StepKind::send || kind == StepKind::expect || kind == StepKind::note;
    textRow_->setVisible(texts);
    hex_->setVisible(kind == StepKind::send || (kind == StepKind::expect && step.match != MatchMode::regex));
    matchRow_->setVisible(kind == StepKind::expect);
    msRow_->setVisible(kind == StepKind::wait || kind == StepKind::expect);
    onFailRow_->setVisible(kind == StepKind::expect);
    targetRow_->setVisible(kind == StepKind::repeat || (kind == StepKind::expect && step.onFail == FailAction::jump));
    timesRow_->setVisible(kind == StepKind::repeat);
    variableRow_->setVisible(kind == StepKind::setVar || kind == StepKind::addVar);
    valueRow_->setVisible(kind == StepKind::setVar || kind == StepKind::addVar);
    problem_->hide();
}

void SequenceDialog::editStep(const std::function<void(SequenceStep &)> &change)
{
    Sequence *sequence = current();
    if (!sequence || stepIndex_ < 0 || stepIndex_ >= sequence->steps.size())
        return;
    change(sequence->steps[stepIndex_]);
    state_.touch();
    // The fields that the new kind or failure action uses show at once.
    refresh();
}

void SequenceDialog::selectSequence(int index)
{
    sequenceIndex_ = index;
    stepIndex_ = current() && !current()->steps.isEmpty() ? 0 : -1;
    refresh();
}

void SequenceDialog::addSequence()
{
    state_.settings.sequences.append({tr("序列 %1").arg(state_.settings.sequences.size() + 1), {}});
    selectSequence(static_cast<int>(state_.settings.sequences.size() - 1));
    state_.touch();
}

void SequenceDialog::removeSequence()
{
    if (!current())
        return;
    state_.settings.sequences.removeAt(sequenceIndex_);
    shownSequence_ = -2;
    shownStep_ = {-2, -2};
    selectSequence(state_.settings.sequences.isEmpty() ? -1 : std::max(0, sequenceIndex_ - 1));
    state_.touch();
}

void SequenceDialog::addStep()
{
    Sequence *sequence = current();
    if (!sequence)
        return;
    // A new step goes after the selected one, and starts as a send.
    const int at = stepIndex_ < 0 ? static_cast<int>(sequence->steps.size()) : stepIndex_ + 1;
    sequence->steps.insert(at, SequenceStep{});
    stepIndex_ = at;
    shownStep_ = {-2, -2};
    state_.touch();
    refresh();
}

void SequenceDialog::moveStep(int by)
{
    Sequence *sequence = current();
    if (!sequence || stepIndex_ < 0)
        return;
    const int to = stepIndex_ + by;
    if (to < 0 || to >= sequence->steps.size())
        return;
    sequence->steps.move(stepIndex_, to);
    stepIndex_ = to;
    shownStep_ = {-2, -2};
    state_.touch();
    refresh();
}

void SequenceDialog::removeStep()
{
    Sequence *sequence = current();
    if (!sequence || stepIndex_ < 0 || stepIndex_ >= sequence->steps.size())
        return;
    sequence->steps.removeAt(stepIndex_);
    stepIndex_ = std::min(stepIndex_, static_cast<int>(sequence->steps.size()) - 1);
    shownStep_ = {-2, -2};
    state_.touch();
    refresh();
}

void SequenceDialog::run()
{
    if (const Sequence *sequence = current(); sequence && state_.sequenceRunner().start(*sequence))
        accept();
}

void showSequenceDialog(QWidget *parent, AppState &state)
{
    (new SequenceDialog(state, parent))->present();
}
