/*
 * Mirrors the receive state in labels and turns clicks on the icons into changes of that state.
 * Data runs one way: a click handler changes AppState, and refresh() later reads AppState back
 * into labels, glyphs and tones, so no handler touches a widget. Export is the exception, passed
 * on as exportRequested() for the owner to act on. After the constructor's own call, the footer
 * shows new state only when refresh() is called again.
 */
#include "ui/receive/footer.h"

#include "session/app_state.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/tone_label.h"
#include "ui/controls/v_divider.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>

namespace {

constexpr double counterSize = 10.5;
constexpr int actionIconSize = 13;

ToneLabel *counter(PalRole tone)
{
    auto *label = new ToneLabel({}, tone, monoSmall().sized(counterSize).font);
    // Without this, a frame marker that looks like markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

IconAction *footAction(Icon icon, const QString &toolTip)
{
    auto *action = new IconAction(icon, toolTip, &Pal::textMuted);
    action->setIconSize(QSize(actionIconSize, actionIconSize));
    return action;
}

void setActive(IconAction *action, bool active)
{
    action->setTone(active ? &Pal::accent : &Pal::textMuted);
}

// "RX ", 1024 and 3 give "RX 1024 B · 3 帧". Footer::tr puts the text in Footer's translation
// context, which a free function lacks.
QString traffic(const QString &direction, qint64 bytes, qint64 frames)
{
    return direction + QString::number(bytes) + QStringLiteral(" B · ")
           + Footer::tr("%n 帧", nullptr, static_cast<int>(frames));
}

} // namespace

// The auto-scroll and pause icons start without a tool tip, since theirs depend on the state and
// refresh() at the end sets them.
Footer::Footer(AppState &state, QWidget *parent)
    : Surface(&Pal::bar, Qt::TopEdge, parent), state_(state), lines_(counter(&Pal::textMuted)), rx_(counter(&Pal::ok)),
      tx_(counter(&Pal::tx)), marker_(counter(&Pal::info)), crc_(counter(&Pal::textDim)),
      autoScroll_(footAction(Icon::verticalAlignBottom, {})), pause_(footAction(Icon::pause, {})),
      clear_(footAction(Icon::deleteOutline, tr("清空接收区"))),
      demo_(footAction(Icon::bolt, tr("注入一帧演示数据"))),
      export_(footAction(Icon::save, tr("导出 txt / csv")))
{
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 1, 6, 0);
    row->setSpacing(0);
    row->addWidget(lines_);
    row->addWidget(new VDivider(12));
    row->addWidget(rx_);
    row->addSpacing(10);
    row->addWidget(tx_);
    row->addStretch(1);
    row->addWidget(marker_);
    row->addSpacing(10);
    row->addWidget(crc_);
    row->addSpacing(6);
    for (IconAction *action : {autoScroll_, pause_, clear_, demo_, export_})
        row->addWidget(action);

    connect(autoScroll_, &QAbstractButton::clicked, this, [this] {
        // The setting is written straight into the field, so touch() is the only call AppState
        // gets for this click.
        state_.settings.receive.autoScroll = !state_.settings.receive.autoScroll;
        state_.touch();
    });
    // Pausing is not a setting: it is not saved.
    connect(pause_, &QAbstractButton::clicked, this, [this] { state_.togglePause(); });
    connect(clear_, &QAbstractButton::clicked, this, [this] { state_.clearLogs(); });
    connect(demo_, &QAbstractButton::clicked, this, [this] { state_.injectDemoRx(); });
    connect(export_, &QAbstractButton::clicked, this, &Footer::exportRequested);
    refresh();
}

void Footer::refresh()
{
    lines_->setText(tr("%n 行 / 上限 %1", nullptr, static_cast<int>(state_.logs.size()))
                        .arg(state_.settings.app.maxLines));
    rx_->setText(traffic(QStringLiteral("RX "), state_.rxBytes, state_.rxFrames));
    tx_->setText(traffic(QStringLiteral("TX "), state_.txBytes, state_.txFrames));

    // A marker of blanks alone counts as none, the same test CrcTag::of() makes before it checks a
    // line's end.
    const bool showMarker = !state_.settings.receive.frameMarker.trimmed().isEmpty();
    marker_->setVisible(showMarker);
    marker_->setText(showMarker ? tr("帧尾 ") + state_.settings.receive.frameMarker : QString());
    // Mode none hides only this label: a line that brings its own checksum result still gets a
    // verdict from CrcTag::of().
    const bool showCrc = state_.settings.receive.rxCrc != CrcMode::none;
    crc_->setVisible(showCrc);
    crc_->setText(showCrc ? label(state_.settings.receive.rxCrc) + (state_.settings.receive.rxCrcSwap ? QStringLiteral(" ↔") : QString()) : QString());

    autoScroll_->setGlyph(state_.settings.receive.autoScroll ? Icon::verticalAlignBottom : Icon::verticalAlignCenter);
    autoScroll_->setToolTip(state_.settings.receive.autoScroll ? tr("自动滚动：开") : tr("自动滚动：关"));
    setActive(autoScroll_, state_.settings.receive.autoScroll);
    // The glyph shows what a click will do, play while paused; the accent tone marks the paused
    // state itself.
    pause_->setGlyph(state_.paused ? Icon::playArrow : Icon::pause);
    pause_->setToolTip(state_.paused ? tr("恢复刷新") : tr("暂停刷新"));
    setActive(pause_, state_.paused);
}

QString Footer::linesText() const
{
    return lines_->text();
}

QString Footer::rxText() const
{
    return rx_->text();
}

QString Footer::txText() const
{
    return tx_->text();
}

QString Footer::markerText() const
{
    return marker_->text();
}

QString Footer::crcText() const
{
    return crc_->text();
}
