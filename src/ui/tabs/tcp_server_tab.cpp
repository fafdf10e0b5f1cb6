#include "ui/tabs/tcp_server_tab.h"

#include "session/app_state.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/field_row.h"
#include "ui/controls/hint.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/num_box.h"
#include "ui/controls/panel.h"
#include "ui/controls/section_title.h"
#include "ui/controls/status_dot.h"
#include "ui/controls/surface.h"
#include "ui/controls/tone_label.h"
#include "ui/local_net_card.h"
#include "ui/refresh_gate.h"
#include "ui/tabs/tab_kit.h"
#include "ui/theme/text_styles.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int maxPort = 65535;
const QString allTargets = QStringLiteral("ALL");

QString clientLine(const ClientInfo &client)
{
    return QCoreApplication::translate("TcpServerTab", "%1 连接 · RX %2 / TX %3")
        .arg(client.since.toString(QStringLiteral("HH:mm:ss")))
        .arg(client.rxBytes)
        .arg(client.txBytes);
}

QStringList peersOf(const QList<ClientInfo> &clients)
{
    QStringList peers;
    for (const ClientInfo &client : clients)
        peers << client.peer;
    return peers;
}

} // namespace

TcpServerTab::TcpServerTab(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), netCard_(new LocalNetCard(state)), bind_(new AppInput(state.serverBind)),
      port_(TabKit::numBox(state.serverPort, 0, maxPort)), autoAccept_(new MiniSwitch(state.serverAutoAccept)),
      count_(new ToneLabel({}, &Pal::textMuted, uiFont(11))), clients_(new Panel(TabKit::panelPadding)),
      target_(new MiniDropdown(32)), prefix_(new ChipButton(tr("RX 行显示来源前缀")))
{
    auto *column = TabKit::tabColumn(this);
    column->addWidget(netCard_);

    bind_->setHint(tr("0.0.0.0 表示全部网卡"));
    column->addWidget(new SectionTitle(tr("监听")));
    Panel *listen = TabKit::rowsPanel();
    listen->column()->addWidget(new FieldRow(tr("绑定地址"), bind_));
    listen->column()->addWidget(
        new FieldRow(tr("端口"), TabKit::withNote(port_, tr("端口占用会明确提示"))));
    listen->column()->addWidget(
        TabKit::switchLine(tr("自动接受新客户端"), 12, &Pal::textDim, autoAccept_, 26));
    column->addWidget(listen);

    column->addWidget(new SectionTitle(tr("客户端"), count_));
    column->addWidget(clients_);

    column->addWidget(new SectionTitle(tr("发送目标")));
    Panel *targetPanel = TabKit::rowsPanel();
    targetPanel->column()->setSpacing(6);
    targetPanel->column()->addWidget(target_);
    rebuildTargets({});
    auto *targetNote = new ToneLabel(tr("选「全部」时广播发送；选中单个客户端只发给它。"), &Pal::textMuted,
                                     uiFont(11));
    targetNote->setWordWrap(true);
    targetPanel->column()->addWidget(targetNote);
    column->addWidget(targetPanel);

    auto *chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(0, 10, 0, 8);
    chipRow->addWidget(prefix_);
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    column->addWidget(new Hint(tr("客户端断开保留记录行与计数，直到手动清空。")));

    TabKit::store(bind_, state_, &AppState::serverBind);
    TabKit::store(port_, state_, &AppState::serverPort);
    TabKit::store(autoAccept_, state_, &AppState::serverAutoAccept);
    connect(target_, &MiniDropdown::changed, this, [this](const QVariant &value) {
        const QString chosen = value.toString();
        state_.serverTarget = chosen.isEmpty() ? allTargets : chosen;
        state_.touch();
    });
    connect(prefix_, &QAbstractButton::clicked, this, [this] {
        state_.showSourcePrefix = !state_.showSourcePrefix;
        state_.touch();
    });

    new RefreshGate(state_, this, [this] { refresh(); });
    refresh();
}

void TcpServerTab::refresh()
{
    bind_->setValue(state_.serverBind);
    port_->setValue(state_.serverPort);
    autoAccept_->setChecked(state_.serverAutoAccept);

    const QList<ClientInfo> clients = state_.clients();
    const QStringList peers = peersOf(clients);
    count_->setText(QString::number(clients.size()) + tr(" 个"));
    if (peers != targetPeers_)
        rebuildTargets(peers);
    bool same = rows_.size() == peers.size();
    for (qsizetype i = 0; same && i < peers.size(); ++i)
        same = rows_.at(i).peer == peers.at(i);
    if (!same)
        rebuildClients(peers);
    for (qsizetype i = 0; i < clients.size(); ++i)
        rows_.at(i).detail->setText(clientLine(clients.at(i)));

    target_->setValue(state_.serverTarget);
    prefix_->setSelected(state_.showSourcePrefix);
}

void TcpServerTab::rebuildClients(const QStringList &peers)
{
    QVBoxLayout *column = clients_->column();
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_.clear();
    for (const QString &peer : peers) {
        if (!rows_.isEmpty())
            column->addWidget(horizontalDivider(0.6));
        ClientRow row{peer, new QWidget, new ToneLabel({}, &Pal::textMuted, monoSmall().sized(10.5).font),
                      new IconAction(Icon::close, tr("断开该客户端"))};
        row.close->setIconSize(QSize(13, 13));
        auto *line = new QHBoxLayout(row.holder);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(8);
        line->addWidget(new StatusDot(&Pal::ok, 6), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *peerLabel = new ToneLabel(peer, &Pal::text, monoSmall().font);
        peerLabel->setElided(true);
        row.detail->setElided(true);
        texts->addWidget(peerLabel);
        texts->addWidget(row.detail);
        line->addLayout(texts, 1);
        line->addWidget(row.close, 0, Qt::AlignVCenter);
        // The link drops the client as if it had left.
        connect(row.close, &QAbstractButton::clicked, this, [this, peer] { state_.disconnectClient(peer); });
        column->addWidget(row.holder);
        rows_ << row;
    }
}

void TcpServerTab::rebuildTargets(const QStringList &peers)
{
    targetPeers_ = peers;
    const QSignalBlocker quiet(target_);
    target_->clear();
    target_->addItem(tr("全部客户端（广播）"), allTargets);
    for (const QString &peer : peers)
        target_->addItem(peer, peer);
}

QString TcpServerTab::countText() const
{
    return count_->text();
}

QList<QStringList> TcpServerTab::clientRows() const
{
    QList<QStringList> shown;
    for (const ClientRow &row : rows_)
        shown << QStringList{row.peer, row.detail->text()};
    return shown;
}

IconAction *TcpServerTab::closeButtonOf(const QString &peer) const
{
    for (const ClientRow &row : rows_) {
        if (row.peer == peer)
            return row.close;
    }
    return nullptr;
}
