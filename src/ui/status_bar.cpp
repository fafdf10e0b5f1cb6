#include "ui/status_bar.h"

#include "session/app_state.h"
#include "ui/app_info.h"
#include "ui/connection.h"
#include "ui/controls/status_dot.h"
#include "ui/controls/tone_label.h"
#include "ui/controls/v_divider.h"
#include "ui/refresh_gate.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>

namespace {

constexpr int dividerHeight = 12;

QFont cellFont()
{
    QFont font = uiFont(11);
    font.setFamily(monoFamily());
    return font;
}

} // namespace

StatusBar::StatusBar(AppState &state, QWidget *parent)
    : Surface(&Pal::bar, Qt::TopEdge, parent), state_(state), dot_(new StatusDot(&Pal::textMuted, 6))
{
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 1, 10, 0);
    row->setSpacing(0);
    const auto cell = [row](PalRole tone, int width, Qt::Alignment alignment) {
        auto *label = new ToneLabel({}, tone, cellFont());
        label->setElided(true);
        label->setAlignment(alignment | Qt::AlignVCenter);
        if (width > 0)
            label->setFixedWidth(width);
        row->addWidget(label, width > 0 ? 0 : 1);
        return label;
    };

    row->addWidget(dot_);
    row->addSpacing(6);
    connection_ = cell(&Pal::textMuted, 44, Qt::AlignLeft);
    row->addWidget(new VDivider(dividerHeight));
    channel_ = cell(&Pal::textDim, 68, Qt::AlignLeft);
    summary_ = cell(&Pal::textMuted, 156, Qt::AlignLeft);
    row->addWidget(new VDivider(dividerHeight));
    tx_ = cell(&Pal::tx, 92, Qt::AlignRight);
    row->addSpacing(8);
    rx_ = cell(&Pal::ok, 92, Qt::AlignRight);
    row->addSpacing(8);
    rate_ = cell(&Pal::textDim, 88, Qt::AlignRight);
    row->addWidget(new VDivider(dividerHeight));
    config_ = cell(&Pal::textMuted, 0, Qt::AlignLeft);
    row->addWidget(new VDivider(dividerHeight));
    version_ = cell(&Pal::textMuted, 44, Qt::AlignRight);
    version_->setText(u'v' + appVersion());

    new RefreshGate(state, this, [this] { refresh(); });
    refresh();
}

QString StatusBar::rateText(double bytesPerSecond)
{
    return QString::number(bytesPerSecond / 1024.0, 'f', 1) + QStringLiteral(" KB/s");
}

QStringList StatusBar::texts() const
{
    QStringList texts;
    for (const ToneLabel *label : {connection_, channel_, summary_, tx_, rx_, rate_, config_, version_})
        texts << label->text();
    return texts;
}

void StatusBar::refresh()
{
    const bool connected = isConnected(state_);
    const PalRole tone = connectionTone(state_, &Pal::textMuted);
    dot_->setTone(tone);
    dot_->setGlow(connected);
    connection_->setTone(tone);
    connection_->setText(connected          ? tr("已连接")
                         : isLinkLost(state_) ? tr("已断开")
                                              : tr("未连接"));
    // The cell is too narrow for the full reason; the status says it.
    connection_->setToolTip(state_.status);
    channel_->setText(label(state_.settings.channel));
    summary_->setText(state_.channelSummary());
    tx_->setText(QStringLiteral("TX ") + QString::number(state_.txBytes));
    rx_->setText(QStringLiteral("RX ") + QString::number(state_.rxBytes));
    rate_->setText(rateText(state_.rxRate));
    config_->setText(tr("配置 ") + state_.configPath);
}
