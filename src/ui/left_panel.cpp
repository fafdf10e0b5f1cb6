#include "ui/left_panel.h"

#include "session/app_state.h"
#include "ui/connection.h"
#include "ui/controls/app_button.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/status_dot.h"
#include "ui/controls/tone_label.h"
#include "ui/refresh_gate.h"
#include "ui/tabs/ble_tab.h"
#include "ui/tabs/serial_tab.h"
#include "ui/tabs/tcp_client_tab.h"
#include "ui/tabs/tcp_server_tab.h"
#include "ui/tabs/udp_tab.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

QWidget *createChannelTab(AppState &state, ChannelKind kind)
{
    switch (kind) {
    case ChannelKind::serial: return new SerialTab(state);
    case ChannelKind::ble: return new BleTab(state);
    case ChannelKind::tcpClient: return new TcpClientTab(state);
    case ChannelKind::tcpServer: return new TcpServerTab(state);
    case ChannelKind::udp: return new UdpTab(state);
    }
    return new QWidget;
}

// --- Header ------------------------------------------------------------------

Header::Header(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), icon_(new IconLabel(Icon::cable, 13, &Pal::accent, QSize(13, 13))),
      title_(new ToneLabel({}, &Pal::text, uiFont(12))), unsaved_(new StatusDot(&Pal::warn, 7)),
      subtitle_(new ToneLabel({}, &Pal::textMuted, monoSmall().sized(10.5).font))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 11, 12, 11);
    row->setSpacing(0);
    row->addWidget(icon_);
    row->addSpacing(6);
    title_->setElided(true);
    row->addWidget(title_, 1);
    unsaved_->setToolTip(tr("配置未保存"));
    row->addWidget(unsaved_);
    row->addSpacing(8);
    row->addWidget(subtitle_);

    new RefreshGate(state_, this, [this] { refresh(); });
    refresh();
}

void Header::refresh()
{
    icon_->setIcon(channelIcon(state_.settings.channel));
    title_->setText(label(state_.settings.channel) + tr(" 配置"));
    unsaved_->setVisible(state_.dirty);
    subtitle_->setText(::subtitle(state_.settings.channel));
}

QString Header::title() const
{
    return title_->text();
}

QString Header::subtitle() const
{
    return subtitle_->text();
}

bool Header::showsUnsavedDot() const
{
    return !unsaved_->isHidden();
}

// --- ConnectBar ----------------------------------------------------------------

ConnectBar::ConnectBar(AppState &state, QWidget *parent)
    : Surface(&Pal::bar, Qt::TopEdge, parent), state_(state),
      button_(new AppButton(AppButton::Look::filled, {}, Icon::playArrow))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 9, 10, 8);
    button_->setGlyph(Icon::playArrow, iconSize);
    button_->setFixedHeight(buttonHeight);
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(button_);
    connect(button_, &QAbstractButton::clicked, this, [this] { toggle(state_); });

    new RefreshGate(state_, this, [this] { refresh(); });
    refresh();
}

ConnectBar::Look ConnectBar::lookOf(const AppState &state)
{
    if (state.settings.channel == ChannelKind::ble) {
        if (state.bleConnecting)
            return {tr("连接中…"), state.selectedDevice ? Icon::powerSettingsNew : Icon::playArrow};
        if (state.connected || state.reconnecting())
            return {tr("断开连接"), Icon::powerSettingsNew};
        return {tr("连接 BLE"), Icon::playArrow};
    }
    if (state.connected)
        return {tr("关闭端口"), Icon::powerSettingsNew};
    return {tr("打开端口"), Icon::playArrow};
}

void ConnectBar::toggle(AppState &state)
{
    if (state.settings.channel != ChannelKind::ble)
        state.toggleConnection();
    else if (state.connected || state.bleConnecting || state.reconnecting())
        state.disconnectBle();
    else if (state.selectedDevice)
        state.toggleConnection(); // the chosen device failed or dropped: connect again
    else if (!state.bleDevices.isEmpty())
        state.connectBleDevice(state.bleDevices.first());
    else
        state.scanBle();
}

void ConnectBar::refresh()
{
    const Look look = lookOf(state_);
    button_->setText(look.text);
    if (button_->glyph() != look.icon)
        button_->setGlyph(look.icon, iconSize);
    // A lost link or a failed open shows in the error colour until the press
    // that opens the channel again.
    const bool lost = showsFailure(state_);
    if (button_->property("lost").toBool() != lost) {
        button_->setProperty("lost", lost);
        button_->style()->unpolish(button_);
        button_->style()->polish(button_);
    }
}

// --- LeftPanel -----------------------------------------------------------------

LeftPanel::LeftPanel(AppState &state, QWidget *parent)
    : Surface(&Pal::bar, {}, parent), state_(state), header_(new Header(state)), scroll_(new QScrollArea),
      tabHolder_(nullptr), connectBar_(new ConnectBar(state))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addWidget(horizontalDivider());

    auto *content = new QWidget;
    tabHolder_ = new QVBoxLayout(content);
    tabHolder_->setContentsMargins(tabSideSpace, 0, tabSideSpace, tabBottomSpace);
    tabHolder_->setSpacing(0);
    tabHolder_->addStretch(1);
    scroll_->setWidget(content);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(scroll_, 1);
    column->addWidget(connectBar_);

    showTab(state_.settings.channel);
    new RefreshGate(state_, this, [this] { refresh(); });
}

void LeftPanel::refresh()
{
    if (state_.settings.channel != tabKind_)
        showTab(state_.settings.channel);
}

void LeftPanel::showTab(ChannelKind kind)
{
    if (tab_) {
        tabHolder_->removeWidget(tab_);
        delete tab_;
    }
    tabKind_ = kind;
    tab_ = createChannelTab(state_, kind);
    tabHolder_->insertWidget(0, tab_);
    scroll_->verticalScrollBar()->setValue(0);
}
