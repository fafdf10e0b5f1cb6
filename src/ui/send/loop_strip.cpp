#include "ui/send/loop_strip.h"

#include "session/app_state.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/painting.h"
#include "ui/controls/tone_label.h"
#include "ui/refresh_gate.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double fillAlpha = 0.12;
constexpr double outlineAlpha = 0.4;

// A row tinted with the accent, as the dialog's loop tag is.
class TintedRow : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor accent = Pal::of(this).accent;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, rect(), withAlpha(accent, fillAlpha), withAlpha(accent, outlineAlpha), 3);
    }
};

} // namespace

LoopStrip::LoopStrip(AppState &state, QWidget *parent) : QWidget(parent), state_(state), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(4);
    new RefreshGate(state_, this, [this] { refresh(); });
    refresh();
}

void LoopStrip::refresh()
{
    QList<Shown> running;
    for (const int index : state_.runningQuickLoops()) {
        const QuickCommand command = state_.settings.quickCommands.value(index);
        running.append({index, command.name, command.intervalMs});
    }
    setVisible(!running.isEmpty());
    if (running == shown_)
        return;
    shown_ = running;
    while (QLayoutItem *item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    stops_.clear();
    for (const Shown &loop : shown_)
        column_->addWidget(row(loop));
}

QWidget *LoopStrip::row(const Shown &loop)
{
    auto *holder = new TintedRow;
    holder->setFixedHeight(rowHeight);
    holder->setToolTip(tr("循环发送「%1」，每 %2 ms").arg(loop.name).arg(loop.intervalMs));
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(5, 0, 0, 0);
    line->setSpacing(3);
    line->addWidget(new IconLabel(Icon::bolt, 12, &Pal::accent, QSize(12, 12)), 0, Qt::AlignVCenter);
    auto *name = new ToneLabel(loop.name, &Pal::accent, uiFont(11));
    name->setElided(true);
    line->addWidget(name, 1);
    auto *stop = new IconAction(Icon::stop, tr("停止循环"), &Pal::accent);
    stop->setFixedSize(rowHeight, rowHeight);
    stop->setIconSize(QSize(14, 14));
    const int index = loop.index;
    connect(stop, &QAbstractButton::clicked, this, [this, index] {
        if (state_.isQuickLoopRunning(index))
            state_.toggleQuickLoop(index);
    });
    line->addWidget(stop);
    stops_ << stop;
    return holder;
}

QStringList LoopStrip::names() const
{
    QStringList names;
    for (const Shown &loop : shown_)
        names << loop.name;
    return names;
}

IconAction *LoopStrip::stopButtonOf(int index) const
{
    for (qsizetype i = 0; i < shown_.size(); ++i) {
        if (shown_.at(i).index == index)
            return stops_.at(i);
    }
    return nullptr;
}
