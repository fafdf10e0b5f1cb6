#include "ui/send/sequence_strip.h"

#include "session/app_state.h"
#include "session/sequence_runner.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/tinted_row.h"
#include "ui/controls/tone_label.h"
#include "ui/refresh_gate.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SequenceStrip::SequenceStrip(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), name_(new ToneLabel({}, &Pal::accent, uiFont(11))),
      step_(new ToneLabel({}, &Pal::textDim, uiFont(10.5))), tally_(new ToneLabel({}, &Pal::textDim, uiFont(10.5))),
      stop_(new IconAction(Icon::stop, tr("停止序列"), &Pal::accent)),
      gate_(new RefreshGate(state, this, [this] { refresh(); }))
{
    auto *box = new TintedRow;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(5, 2, 0, 3);
    column->setSpacing(0);
    name_->setElided(true);
    stop_->setFixedSize(lineHeight + 4, lineHeight + 4);
    stop_->setIconSize(QSize(14, 14));
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(3);
    top->addWidget(new IconLabel(Icon::playArrow, 12, &Pal::accent, QSize(12, 12)), 0, Qt::AlignVCenter);
    top->addWidget(name_, 1);
    top->addWidget(stop_);
    column->addLayout(top);
    column->addWidget(step_);
    column->addWidget(tally_);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);

    SequenceRunner &runner = state_.sequenceRunner();
    connect(stop_, &QAbstractButton::clicked, &runner, &SequenceRunner::stop);
    // Steps that change nothing in the session (a pause) still move the strip on.
    connect(&runner, &SequenceRunner::progressed, this, [this] { gate_->request(); });
    refresh();
}

void SequenceStrip::refresh()
{
    const SequenceRunner &runner = state_.sequenceRunner();
    setVisible(runner.running());
    if (!runner.running())
        return;
    name_->setText(runner.name());
    step_->setText(tr("步骤 %1/%2").arg(runner.step() + 1).arg(runner.stepCount()));
    tally_->setText(tr("通过 %1 · 失败 %2").arg(runner.passes()).arg(runner.failures()));
    tally_->setTone(runner.failures() > 0 ? &Pal::error : &Pal::textDim);
    setToolTip(tr("序列「%1」运行中").arg(runner.name()));
}

QStringList SequenceStrip::texts() const
{
    return {name_->text(), step_->text(), tally_->text()};
}
