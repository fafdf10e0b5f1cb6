/*
 * Builds the bar of receive options and ties its controls to the fields of the session's receive
 * settings. A user's change goes from the control into its field, and the session is then told;
 * refresh() carries values the other way, from the fields into the controls. The click handlers
 * here don't select or deselect a chip themselves, so what a chip shows after a change in the
 * session depends on refresh() being called.
 */
#include "ui/receive/config_bar.h"

#include "session/app_state.h"
#include "ui/controls/app_input.h"
#include "ui/controls/captioned.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/num_box.h"
#include "ui/controls/tone_label.h"
#include "ui/controls/v_divider.h"
#include "ui/dialogs/framing_dialog.h"
#include "ui/store_setting.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>

namespace {

constexpr int groupDivider = 16;
// The delay box accepts 100 ms up to 600000 ms, which is ten minutes.
constexpr int minDelayMs = 100;
constexpr int maxDelayMs = 600000;

// Each line's controls are 26 high; a bar of one line is `barHeight` high.
constexpr int lineMargin = (ConfigBar::barHeight - MiniDropdown::boxHeight) / 2;
constexpr int controlGap = 6;

// Controls that belong together, kept on one line when the bar wraps.
QWidget *together(std::initializer_list<QWidget *> controls)
{
    // The group starts without a parent and takes over the controls added to its row; the caller
    // must put it into a layout, or nothing owns it.
    auto *group = new QWidget;
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(controlGap);
    for (QWidget *control : controls)
        row->addWidget(control);
    return group;
}

} // namespace

// The chips are made in the initializer list and take addresses inside `state_`, so `state_` must
// stay declared ahead of them in the class: members are initialized in declaration order. The
// session must outlive the bar, since both the reference and those addresses are used at every
// click.
ConfigBar::ConfigBar(AppState &state, QWidget *parent)
    : Surface(&Pal::bar, Qt::BottomEdge, parent), state_(state),
      clearOnReceive_(chip(tr("收到清除"), tr("每收到新数据前先清空显示"),
                           &state_.settings.receive.clearOnReceive)),
      // The two views exclude each other: turning one on turns the other off.
      hex_(chip(tr("HEX 显示"), tr("以十六进制显示接收内容"), &state_.settings.receive.hexView,
                &state_.settings.receive.mixedView)),
      mixed_(chip(tr("混合"), tr("HEX + ASCII 混合视图"), &state_.settings.receive.mixedView,
                  &state_.settings.receive.hexView)),
      timestamp_(chip(tr("时间戳"), {}, &state_.settings.receive.showTimestamp)), encoding_(new MiniDropdown),
      framing_(new MiniDropdown), framingSettings_(new IconAction(Icon::tune, tr("分帧、帧定义与应答超时"))),
      delayedClear_(chip(tr("延迟清除"), tr("静默超过设定间隔后，下一条数据到达时先清空再显示"),
                         &state_.settings.receive.delayedClear)),
      delayedClearMs_(new NumBox(state.settings.receive.delayedClearMs, minDelayMs, maxDelayMs)), crc_(new MiniDropdown),
      crcSwap_(chip(tr("高低互换"), tr("校验值按低字节在前解析"), &state_.settings.receive.rxCrcSwap)),
      marker_(new AppInput(state.settings.receive.frameMarker)),
      plot_(chip(tr("波形"), tr("把收到的每行数字画成曲线"), &state_.settings.receive.plotShown))
{
    // As high as its lines of options at the width it gets.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    delayedClearMs_->setSuffix(QStringLiteral("ms"));
    delayedClearMs_->setFixedWidth(82);
    connect(delayedClearMs_, &NumBox::changed, this, [this](int value) {
        state_.settings.receive.delayedClearMs = value;
        state_.touch();
    });

    encoding_->setLeastWidth(86);
    encoding_->setToolTip(tr("文本与混合视图、导出、日志文件及文本发送使用的字符编码"));
    // Each item carries its enum value as an int, and refresh() selects by the same int. The loop
    // relies on the values running from 0 without gaps.
    for (std::size_t i = 0; i < enumCount<TextEncoding>(); ++i)
        encoding_->addItem(label(static_cast<TextEncoding>(i)), static_cast<int>(i));
    // An invalid QVariant converts to 0, which would store the first encoding as if the user had
    // picked it, so it is ignored. The framing and CRC handlers below do the same.
    connect(encoding_, &MiniDropdown::changed, this, [this](const QVariant &value) {
        if (value.isValid())
            storeSetting(state_, &state_.settings.receive.encoding, static_cast<TextEncoding>(value.toInt()));
    });

    framing_->setToolTip(tr("收到的字节如何分成帧：空闲间隔、按行、帧定义或 Modbus"));
    for (std::size_t i = 0; i < enumCount<Framing>(); ++i)
        framing_->addItem(label(static_cast<Framing>(i)), static_cast<int>(i));
    connect(framing_, &MiniDropdown::changed, this, [this](const QVariant &value) {
        if (value.isValid())
            storeSetting(state_, &state_.settings.receive.framing, static_cast<Framing>(value.toInt()));
    });
    connect(framingSettings_, &QAbstractButton::clicked, this, [this] { showFramingDialog(this, state_); });

    crc_->setLeastWidth(100);
    for (std::size_t i = 0; i < enumCount<CrcMode>(); ++i)
        crc_->addItem(label(static_cast<CrcMode>(i)), static_cast<int>(i));
    connect(crc_, &MiniDropdown::changed, this, [this](const QVariant &value) {
        if (!value.isValid())
            return;
        state_.settings.receive.rxCrc = static_cast<CrcMode>(value.toInt());
        state_.touch();
    });

    marker_->setMonospace(true);
    marker_->setHint(QStringLiteral("0D 0A"));
    marker_->setFixedWidth(86);
    // The text goes into the session as the input reports it; it is not parsed or checked here.
    connect(marker_, &AppInput::changed, this, [this](const QString &text) {
        state_.settings.receive.frameMarker = text;
        state_.touch();
    });

    // Where the panel is too narrow for one line the options wrap onto more,
    // so every one of them stays in sight.
    auto *row = new FlowLayout(this, controlGap);
    // With controls 26 high and a bar of 34 the margin is (34 - 26) / 2 = 4 above and below, so
    // one line fills the bar exactly and further lines make it higher.
    row->setContentsMargins(10, lineMargin, 10, lineMargin);
    row->addWidget(clearOnReceive_);
    row->addWidget(hex_);
    row->addWidget(mixed_);
    row->addWidget(timestamp_);
    row->addWidget(new VDivider(groupDivider));
    row->addWidget(captioned(tr("编码"), encoding_, 6));
    // No caption: the items name the framing, and the width is the bar's scarcest thing.
    row->addWidget(together({framing_, framingSettings_}));
    row->addWidget(new VDivider(groupDivider));
    row->addWidget(together({delayedClear_, delayedClearMs_}));
    row->addWidget(new VDivider(groupDivider));
    row->addWidget(captioned(QStringLiteral("CRC"), crc_, 6));
    row->addWidget(crcSwap_);
    row->addWidget(new VDivider(groupDivider));
    row->addWidget(captioned(tr("判断标识"), marker_, 6));
    row->addWidget(new VDivider(groupDivider));
    row->addWidget(plot_);
    // Comes last, when the dropdowns have their items: the chips and dropdowns were created
    // without a value and get their first one here.
    refresh();
}

// Keeps the two pointers for the life of the button, so they must point into settings that stay in
// place. Assigning new values to those settings is fine; moving them elsewhere is not.
ChipButton *ConfigBar::chip(const QString &label, const QString &toolTip, bool *field,
                            bool *exclusive)
{
    auto *button = new ChipButton(label);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    connect(button, &QAbstractButton::clicked, this, [this, field, exclusive] {
        *field = !(*field);
        // Only turning on affects the partner. With mixed on, a click on HEX sets hexView and
        // clears mixedView; a second click clears hexView and leaves mixedView off, so both views
        // can be off together.
        if (exclusive && *field)
            *exclusive = false;
        // Comes after both fields are written, so the session is not touched while the two views
        // are still both on.
        state_.touch();
    });
    return button;
}

// Sets the controls from the session whichever of them changed. This is also how a chip turned off
// through its partner gets deselected, as the click handler only clears that partner's field.
void ConfigBar::refresh()
{
    clearOnReceive_->setSelected(state_.settings.receive.clearOnReceive);
    hex_->setSelected(state_.settings.receive.hexView);
    mixed_->setSelected(state_.settings.receive.mixedView);
    timestamp_->setSelected(state_.settings.receive.showTimestamp);
    // The casts match the item values given in the constructor, so an entry is found by its enum
    // number and not by its translated label.
    encoding_->setValue(static_cast<int>(state_.settings.receive.encoding));
    framing_->setValue(static_cast<int>(state_.settings.receive.framing));
    delayedClear_->setSelected(state_.settings.receive.delayedClear);
    delayedClearMs_->setValue(state_.settings.receive.delayedClearMs);
    crc_->setValue(static_cast<int>(state_.settings.receive.rxCrc));
    crcSwap_->setSelected(state_.settings.receive.rxCrcSwap);
    marker_->setValue(state_.settings.receive.frameMarker);
    plot_->setSelected(state_.settings.receive.plotShown);
}
