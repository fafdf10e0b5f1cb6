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
#include "ui/controls/surface.h"
#include "ui/controls/tone_label.h"
#include "ui/local_net_card.h"
#include "ui/refresh_gate.h"
#include "ui/tabs/client_list.h"
#include "ui/tabs/tab_kit.h"
#include "ui/theme/text_styles.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int maxPort = 65535;
const QString allTargets = QStringLiteral("ALL");

QStringList peersOf(const QList<ClientInfo> &clients)
{
    QStringList peers;
    for (const ClientInfo &client : clients)
        peers << client.peer;
    return peers;
}

} // namespace

TcpServerTab::TcpServerTab(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), netCard_(new LocalNetCard(state)), bind_(new AppInput(state.settings.network.serverBind)),
      port_(TabKit::numBox(state.settings.network.serverPort, 0, maxPort)), autoAccept_(new MiniSwitch(state.settings.network.serverAutoAccept)),
      count_(new ToneLabel({}, &Pal::textMuted, uiFont(11))),
      clearDeparted_(new IconAction(Icon::clearAll, tr("清除已断开的客户端"), &Pal::textMuted)), clients_(new Panel(TabKit::panelPadding)),
      clientList_(new ClientList),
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

    auto *clientsTrailing = new QWidget;
    auto *trailingRow = new QHBoxLayout(clientsTrailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(2);
    trailingRow->addWidget(count_);
    clearDeparted_->setObjectName(QStringLiteral("clearDepartedClients"));
    clearDeparted_->setIconSize(QSize(13, 13));
    clearDeparted_->setFixedSize(SectionTitle::rowHeight, SectionTitle::rowHeight);
    trailingRow->addWidget(clearDeparted_);
    connect(clearDeparted_, &QAbstractButton::clicked, this, [this] { state_.clearDepartedClients(); });
    column->addWidget(new SectionTitle(tr("客户端"), clientsTrailing));
    clients_->column()->addWidget(clientList_);
    column->addWidget(clients_);

    column->addWidget(new SectionTitle(tr("发送目标")));
    Panel *targetPanel = TabKit::rowsPanel();
    targetPanel->column()->setSpacing(6);
    targetPanel->column()->addWidget(target_);
    updateTargets({}, {});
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

    TabKit::store(bind_, state_, &state_.settings.network.serverBind);
    TabKit::store(port_, state_, &state_.settings.network.serverPort);
    TabKit::store(autoAccept_, state_, &state_.settings.network.serverAutoAccept);
    connect(target_, &MiniDropdown::changed, this, [this](const QVariant &value) {
        const QString chosen = value.toString();
        state_.settings.network.serverTarget = chosen.isEmpty() ? allTargets : chosen;
        state_.touch();
    });
    // The link drops the client as if it had left.
    connect(clientList_, &ClientList::closeRequested, this, [this](const QString &peer) { state_.disconnectClient(peer); });
    connect(prefix_, &QAbstractButton::clicked, this, [this] {
        state_.settings.app.showSourcePrefix = !state_.settings.app.showSourcePrefix;
        state_.touch();
    });

    new RefreshGate(state_, this, [this] { refresh(); });
    refresh();
}

void TcpServerTab::refresh()
{
    bind_->setValue(state_.settings.network.serverBind);
    port_->setValue(state_.settings.network.serverPort);
    autoAccept_->setChecked(state_.settings.network.serverAutoAccept);

    const QList<ClientInfo> clients = state_.clients();
    count_->setText(tr("%n 个", "connected clients", static_cast<int>(clients.size())));
    clientList_->setClients(clients, state_.departedClients);
    clearDeparted_->setVisible(!state_.departedClients.isEmpty());
    const QStringList peers = peersOf(clients);
    // A chosen client that has left stays chosen (sends to it are refused), so
    // it stays in the list, marked as gone.
    const QString departed =
        state_.settings.network.serverTarget != allTargets && !peers.contains(state_.settings.network.serverTarget) ? state_.settings.network.serverTarget : QString();
    if (peers != targetPeers_ || departed != departedTarget_)
        updateTargets(peers, departed);

    target_->setValue(state_.settings.network.serverTarget);
    prefix_->setSelected(state_.settings.app.showSourcePrefix);
}

// Removes the items of clients that left and appends those that came, so
// the list is not rebuilt for every client coming or going.
void TcpServerTab::updateTargets(const QStringList &peers, const QString &departed)
{
    const QSignalBlocker quiet(target_);
    if (target_->count() == 0)
        target_->addItem(tr("全部客户端（广播）"), allTargets);
    // The departed target is always the last item; it goes before the others move.
    if (!departedTarget_.isEmpty())
        target_->removeItem(target_->count() - 1);
    const QSet<QString> current(peers.begin(), peers.end());
    for (int i = target_->count() - 1; i > 0; --i) {
        if (!current.contains(target_->itemData(i).toString()))
            target_->removeItem(i);
    }
    const QSet<QString> listed(targetPeers_.begin(), targetPeers_.end());
    for (const QString &peer : peers) {
        if (!listed.contains(peer))
            target_->addItem(peer, peer);
    }
    if (!departed.isEmpty())
        target_->addItem(departed + tr("（已断开）"), departed);
    targetPeers_ = peers;
    departedTarget_ = departed;
}

QString TcpServerTab::countText() const
{
    return count_->text();
}

QList<QStringList> TcpServerTab::clientRows() const
{
    return clientList_->rows();
}
