#include "ui/receive/config_bar.h"

#include "session/app_state.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/num_box.h"
#include "ui/controls/side_scroll.h"
#include "ui/controls/tone_label.h"
#include "ui/controls/v_divider.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QScrollArea>

namespace {

constexpr int groupDivider = 16;
constexpr int minDelayMs = 100;
constexpr int maxDelayMs = 600000;

ToneLabel *caption(const QString &text)
{
    return new ToneLabel(text, &Pal::textDim, uiFont(11.5));
}

} // namespace

ConfigBar::ConfigBar(AppState &state, QWidget *parent)
    : Surface(&Pal::bar, Qt::BottomEdge, parent), state_(state),
      clearOnReceive_(chip(QStringLiteral("收到清除"), QStringLiteral("每收到新数据前先清空显示"),
                           &AppState::clearOnReceive)),
      // The two views exclude each other: turning one on turns the other off.
      hex_(chip(QStringLiteral("HEX 显示"), QStringLiteral("以十六进制显示接收内容"), &AppState::hexView,
                &AppState::mixedView)),
      mixed_(chip(QStringLiteral("混合"), QStringLiteral("HEX + ASCII 混合视图"), &AppState::mixedView,
                  &AppState::hexView)),
      timestamp_(chip(QStringLiteral("时间戳"), {}, &AppState::showTimestamp)),
      delayedClear_(chip(QStringLiteral("延迟清除"), QStringLiteral("静默超过设定间隔后，下一条数据到达时先清空再显示"),
                         &AppState::delayedClear)),
      delayedClearMs_(new NumBox(state.delayedClearMs, minDelayMs, maxDelayMs)), crc_(new MiniDropdown),
      crcSwap_(chip(QStringLiteral("高低互换"), QStringLiteral("校验值按低字节在前解析"), &AppState::rxCrcSwap)),
      marker_(new AppInput(state.frameMarker)),
      plot_(chip(tr("波形"), tr("把收到的每行数字画成曲线"), &AppState::plotShown))
{
    setFixedHeight(barHeight);

    delayedClearMs_->setSuffix(QStringLiteral("ms"));
    delayedClearMs_->setFixedWidth(82);
    connect(delayedClearMs_, &NumBox::changed, this, [this](int value) {
        state_.delayedClearMs = value;
        state_.touch();
    });

    crc_->setFixedWidth(100);
    for (std::size_t i = 0; i < enumCount<CrcMode>(); ++i)
        crc_->addItem(label(static_cast<CrcMode>(i)), static_cast<int>(i));
    connect(crc_, &MiniDropdown::changed, this, [this](const QVariant &value) {
        if (!value.isValid())
            return;
        state_.rxCrc = static_cast<CrcMode>(value.toInt());
        state_.touch();
    });

    marker_->setMonospace(true);
    marker_->setHint(QStringLiteral("0D 0A"));
    marker_->setFixedWidth(86);
    connect(marker_, &AppInput::changed, this, [this](const QString &text) {
        state_.frameMarker = text;
        state_.touch();
    });

    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    row->addWidget(clearOnReceive_);
    row->addWidget(hex_);
    row->addWidget(mixed_);
    row->addWidget(timestamp_);
    row->addWidget(new VDivider(groupDivider));
    row->addWidget(delayedClear_);
    row->addWidget(delayedClearMs_);
    row->addWidget(new VDivider(groupDivider));
    row->addWidget(caption(QStringLiteral("CRC")));
    row->addWidget(crc_);
    row->addWidget(crcSwap_);
    row->addWidget(new VDivider(groupDivider));
    row->addWidget(caption(QStringLiteral("判断标识")));
    row->addWidget(marker_);
    row->addWidget(new VDivider(groupDivider));
    row->addWidget(plot_);
    row->addStretch(1);

    auto *frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 1);
    // The bar is too low for a scroll bar under the controls; the wheel scrolls it.
    QScrollArea *strip = sideScroll(content);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame->addWidget(strip);
    refresh();
}

ChipButton *ConfigBar::chip(const QString &label, const QString &toolTip, bool AppState::*field,
                            bool AppState::*exclusive)
{
    auto *button = new ChipButton(label);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    connect(button, &QAbstractButton::clicked, this, [this, field, exclusive] {
        state_.*field = !(state_.*field);
        if (exclusive && state_.*field)
            state_.*exclusive = false;
        state_.touch();
    });
    return button;
}

void ConfigBar::refresh()
{
    clearOnReceive_->setSelected(state_.clearOnReceive);
    hex_->setSelected(state_.hexView);
    mixed_->setSelected(state_.mixedView);
    timestamp_->setSelected(state_.showTimestamp);
    delayedClear_->setSelected(state_.delayedClear);
    delayedClearMs_->setValue(state_.delayedClearMs);
    crc_->setValue(static_cast<int>(state_.rxCrc));
    crcSwap_->setSelected(state_.rxCrcSwap);
    marker_->setValue(state_.frameMarker);
    plot_->setSelected(state_.plotShown);
}
