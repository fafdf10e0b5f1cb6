/*
 * Shows counts and reply times from AppState::exchangeStats() as three labels in a row of fixed
 * height. The constructor builds the labels and ends with refresh(), which rewrites all of them
 * from the current stats; nothing here subscribes to changes, so the owner has to call refresh()
 * again when they change. The text getters return what was last shown.
 */
#include "ui/receive/exchange_strip.h"

#include "session/app_state.h"
#include "ui/controls/tone_label.h"
#include "ui/controls/v_divider.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>

namespace {

constexpr double textSize = 10.5;

// Made without a parent; the strip's layout takes it over when it is added.
ToneLabel *reading(PalRole tone)
{
    auto *label = new ToneLabel({}, tone, monoSmall().sized(textSize).font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One decimal, so 12.34 reads 12.3; a missing value reads as a dash, not as 0.
QString ms(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'f', 1) : QStringLiteral("–");
}

} // namespace

ExchangeStrip::ExchangeStrip(AppState &state, QWidget *parent)
    : Surface(&Pal::bar, Qt::TopEdge, parent), state_(state), counts_(reading(&Pal::textDim)),
      timeouts_(reading(&Pal::textDim)), times_(reading(&Pal::info))
{
    setObjectName(QStringLiteral("exchangeStrip"));
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 1, 10, 0);
    row->setSpacing(10);
    row->addWidget(counts_);
    row->addWidget(timeouts_);
    row->addWidget(new VDivider(12));
    row->addWidget(times_, 1);
    refresh();
}

void ExchangeStrip::refresh()
{
    const ExchangeStats &stats = state_.exchangeStats();
    counts_->setText(tr("交互 %1 · 应答 %2").arg(stats.exchanges()).arg(stats.replies()));
    timeouts_->setText(tr("超时 %1").arg(stats.timeouts()));
    timeouts_->setTone(stats.timeouts() > 0 ? &Pal::warn : &Pal::textDim);
    times_->setText(tr("最小 %1 · 中位 %2 · P99 %3 · 最大 %4 ms")
                        .arg(ms(stats.minimum()), ms(stats.median()), ms(stats.p99()), ms(stats.maximum())));
}

QString ExchangeStrip::countsText() const
{
    return counts_->text() + u' ' + timeouts_->text();
}

QString ExchangeStrip::timesText() const
{
    return times_->text();
}
