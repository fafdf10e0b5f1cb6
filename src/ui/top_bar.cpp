/*
 * Lays out the title bar, turns its clicks into session calls, window requests or signals, and
 * places the channel tabs by hand over that layout. What depends on the session is set in refresh,
 * run once at construction and handed to a RefreshGate. The tabs are placed on the bar's own
 * resize and again when the brand or the new-session button moves or resizes, since those two
 * bound the room for them.
 */
#include "ui/top_bar.h"

#include "session/app_state.h"
#include "ui/brand_group.h"
#include "ui/channel_tab.h"
#include "ui/connection.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/shortcut_text.h"
#include "ui/controls/side_scroll.h"
#include "ui/refresh_gate.h"
#include "ui/window_button.h"
#include "ui/window_channel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QShortcut>

#include <algorithm>

namespace {

constexpr int tabSpacing = 3;
constexpr int stripEndSpace = 8;

} // namespace

TopBar::TopBar(AppState &state, WindowChannel &window, QWidget *parent)
    : Surface(&Pal::bar, Qt::BottomEdge, parent), state_(state), window_(window), brand_(new BrandGroup),
      menu_(new IconAction(Icon::menu, tr("通道配置"))),
      newSession_(new IconAction(Icon::add, withShortcut(tr("新建会话"), QKeySequence(Qt::CTRL | Qt::Key_T)))),
      save_(new IconAction(Icon::saveOutlined, tr("保存配置"))),
      about_(new IconAction(Icon::infoOutline, tr("关于"))), strip_(sideScroll(new QWidget))
{
    setFixedHeight(barHeight);
    menu_->setIconSize(QSize(16, 16));
    menu_->hide();
    auto *settings = new IconAction(Icon::tune, tr("设置"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 0, 1);
    row->setSpacing(0);
    row->addWidget(menu_);
    row->addSpacing(4);
    row->addWidget(brand_);
    row->addStretch(1);
    row->addWidget(newSession_);
    row->addWidget(save_);
    row->addWidget(settings);
    row->addWidget(about_);
    row->addSpacing(4);
    auto *minimize = new WindowButton(Icon::remove, tr("最小化"), false);
    auto *close = new WindowButton(Icon::close, tr("关闭"), true);
    row->addWidget(minimize);
    row->addWidget(close);

    connect(menu_, &QAbstractButton::clicked, this, &TopBar::menuRequested);
    connect(newSession_, &QAbstractButton::clicked, this, &TopBar::newSessionRequested);
    connect(save_, &QAbstractButton::clicked, this, [this] { state_.saveConfig(); });
    // Anywhere in the window, as in any editor.
    auto *saveKeys = new QShortcut(QKeySequence::Save, this);
    connect(saveKeys, &QShortcut::activated, this, [this] { state_.saveConfig(); });
    connect(settings, &QAbstractButton::clicked, this, &TopBar::settingsRequested);
    connect(about_, &QAbstractButton::clicked, this, &TopBar::aboutRequested);
    connect(minimize, &QAbstractButton::clicked, &window_, &WindowChannel::minimize);
    connect(close, &QAbstractButton::clicked, &window_, &WindowChannel::close);

    // The strip lies over the whole bar; where it leaves room, presses fall
    // through to the bar and move the window.
    QWidget *tabRow = strip_->widget();
    auto *tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setSpacing(tabSpacing);
    // All tabs share one width, which lets placeStrip work out the row's width from the first tab
    // alone.
    const int width = ChannelTab::tabWidth();
    // The cast relies on the values of ChannelKind running from 0 without gaps.
    for (std::size_t i = 0; i < enumCount<ChannelKind>(); ++i) {
        auto *tab = new ChannelTab(static_cast<ChannelKind>(i), width);
        connect(tab, &QAbstractButton::clicked, this, [this, kind = tab->kind()] { state_.setChannel(kind); });
        tabLayout->addWidget(tab);
        tabs_ << tab;
    }
    // A child of the bar but not part of its row, so the layout neither places it nor keeps room
    // for it.
    strip_->setParent(this);
    brand_->installEventFilter(this);
    newSession_->installEventFilter(this);

    new RefreshGate(state, this, [this] { refresh(); });
    refresh();
}

void TopBar::setNarrow(bool narrow)
{
    menu_->setVisible(narrow);
}

void TopBar::refresh()
{
    brand_->setConnected(isConnected(state_));
    save_->setGlyph(state_.dirty ? Icon::save : Icon::saveOutlined);
    save_->setTone(state_.dirty ? &Pal::warn : &Pal::textDim);
    save_->setToolTip(withShortcut(state_.dirty ? tr("保存配置（有未保存改动）") : tr("保存配置"),
                                   QKeySequence::Save));
    for (ChannelTab *tab : std::as_const(tabs_))
        tab->setSelected(tab->kind() == state_.settings.channel);
}

void TopBar::mousePressEvent(QMouseEvent *event)
{
    // Complements the inclusive test in WindowResizeArea::edgeAt, whose margin is also 6: with the
    // bar at the top of the page, a press at y 6 resizes and one at y 6.5 drags.
    if (event->position().y() > dragTopMargin)
        window_.startDrag();
}

void TopBar::resizeEvent(QResizeEvent *)
{
    brand_->fitWindowWidth(width());
    about_->setVisible(width() >= aboutMinWindowWidth);
    placeStrip();
}

bool TopBar::eventFilter(QObject *, QEvent *event)
{
    // The brand and the buttons settle after the bar's own resize (names and
    // buttons show or hide with the width); the tabs follow them.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        placeStrip();
    return false;
}

void TopBar::placeStrip()
{
    // Tabs plus the gaps between them: four tabs 100 wide would give 4 * 100 + 3 * 3 = 409.
    const int tabsWidth = static_cast<int>(tabs_.size()) * tabs_.first()->width() +
                          (static_cast<int>(tabs_.size()) - 1) * tabSpacing;
    // Centred in the bar where that leaves the brand and the buttons uncovered,
    // else within the room between them, scrolling where that is too narrow.
    const int roomLeft = brand_->geometry().right() + 1 + stripClearance;
    // QRect::right() is the last pixel inside, hence the + 1 on the brand's side only. A brand
    // ending at 199 gives roomLeft 208; a button starting at 600 gives roomRight 592.
    const int roomRight = newSession_->geometry().left() - stripClearance;
    auto *tabLayout = strip_->widget()->layout();
    if (tabsWidth <= roomRight - roomLeft) {
        tabLayout->setContentsMargins(0, 0, 0, 0);
        strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The branch condition keeps the lower bound from passing the upper one, as std::clamp
        // requires. In a bar 1000 wide with roomLeft 208, a row of 400 is centred at 300; if
        // roomRight is 650, it is pushed left to 250.
        const int x = std::clamp((width() - tabsWidth) / 2, roomLeft, roomRight - tabsWidth);
        strip_->setGeometry(x, 0, tabsWidth, height() - 1);
    } else {
        // End margins belong to the scrolling case only: the centred strip is exactly as wide as
        // its tabs, and margins there would make the content 16 pixels too wide.
        tabLayout->setContentsMargins(stripEndSpace, 0, stripEndSpace, 0);
        strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The room can be negative when the brand and the buttons nearly meet; the strip then gets
        // width 0.
        strip_->setGeometry(roomLeft, 0, std::max(0, roomRight - roomLeft), height() - 1);
    }
    strip_->raise();
}
