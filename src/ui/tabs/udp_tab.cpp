#include "ui/tabs/udp_tab.h"

#include "session/app_state.h"
#include "ui/connection.h"
#include "ui/controls/app_input.h"
#include "ui/controls/field_row.h"
#include "ui/controls/hint.h"
#include "ui/controls/key_val.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/num_box.h"
#include "ui/controls/panel.h"
#include "ui/controls/section_title.h"
#include "ui/controls/surface.h"
#include "ui/local_net_card.h"
#include "ui/refresh_gate.h"
#include "ui/tabs/tab_kit.h"

#include <QVBoxLayout>

namespace {

constexpr int maxPort = 65535;
constexpr int switchRowHeight = 28;
constexpr int groupLabelWidth = 64;

} // namespace

UdpTab::UdpTab(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), netCard_(new LocalNetCard(state)), localPort_(new AppInput(state.settings.network.udpLocalPort)),
      prefix_(new MiniSwitch(state.settings.app.showSourcePrefix)), host_(new AppInput(state.settings.network.udpHost)),
      port_(TabKit::numBox(state.settings.network.udpPort, 0, maxPort)), broadcast_(new MiniSwitch(state.settings.network.udpBroadcast)),
      multicast_(new MiniSwitch(state.settings.network.udpMulticast)), group_(new AppInput(state.settings.network.udpGroup)),
      localStatus_(new KeyVal(tr("本地端口"), {})), targetStatus_(new KeyVal(tr("目标"), {})),
      connection_(new KeyVal(tr("连接状态"), {}))
{
    auto *column = TabKit::tabColumn(this);
    column->addWidget(netCard_);

    localPort_->setHint(tr("0 表示随机端口"));
    column->addWidget(new SectionTitle(tr("本地")));
    Panel *local = TabKit::rowsPanel();
    local->column()->addWidget(new FieldRow(tr("本地端口"), localPort_));
    local->column()->addWidget(new FieldRow(
        tr("来源前缀"),
        TabKit::switchLine(tr("RX 行显示对方 IP:port"), 11, &Pal::textDim, prefix_, 26)));
    column->addWidget(local);

    host_->setHint(tr("目标 IP 或组播地址"));
    column->addWidget(new SectionTitle(tr("目标")));
    Panel *target = TabKit::rowsPanel();
    target->column()->addWidget(new FieldRow(tr("地址"), host_));
    target->column()->addWidget(new FieldRow(tr("端口"), TabKit::withNote(port_, {})));
    column->addWidget(target);

    group_->setHint(QStringLiteral("239.255.0.1"));
    column->addWidget(new SectionTitle(tr("广播 / 组播")));
    Panel *cast = TabKit::rowsPanel();
    cast->column()->setSpacing(0);
    cast->column()->addWidget(
        TabKit::switchLine(tr("广播发送"), 11.5, &Pal::textDim, broadcast_, switchRowHeight));
    cast->column()->addWidget(horizontalDivider());
    cast->column()->addWidget(
        TabKit::switchLine(tr("加入组播组"), 11.5, &Pal::textDim, multicast_, switchRowHeight));
    groupRow_ = new FieldRow(tr("组播地址"), group_, groupLabelWidth);
    groupRow_->setContentsMargins(0, 6, 0, 0);
    cast->column()->addWidget(groupRow_);
    column->addWidget(cast);

    auto *hint = new Hint(tr("广播需要网络支持；组播为 P1 功能，界面已预留。"));
    hint->setContentsMargins(0, 8, 0, 0);
    column->addWidget(hint);

    column->addWidget(new SectionTitle(tr("状态")));
    Panel *status = TabKit::rowsPanel();
    status->column()->setSpacing(4);
    for (KeyVal *row : {localStatus_, targetStatus_, connection_})
        status->column()->addWidget(row);
    column->addWidget(status);

    TabKit::store(localPort_, state_, &state_.settings.network.udpLocalPort);
    TabKit::store(host_, state_, &state_.settings.network.udpHost);
    TabKit::store(group_, state_, &state_.settings.network.udpGroup);
    TabKit::store(port_, state_, &state_.settings.network.udpPort);
    TabKit::store(prefix_, state_, &state_.settings.app.showSourcePrefix);
    TabKit::store(broadcast_, state_, &state_.settings.network.udpBroadcast);
    TabKit::store(multicast_, state_, &state_.settings.network.udpMulticast);

    new RefreshGate(state_, this, [this] { refresh(); });
    refresh();
}

void UdpTab::refresh()
{
    localPort_->setValue(state_.settings.network.udpLocalPort);
    prefix_->setChecked(state_.settings.app.showSourcePrefix);
    host_->setValue(state_.settings.network.udpHost);
    port_->setValue(state_.settings.network.udpPort);
    broadcast_->setChecked(state_.settings.network.udpBroadcast);
    multicast_->setChecked(state_.settings.network.udpMulticast);
    group_->setValue(state_.settings.network.udpGroup);
    groupRow_->setVisible(state_.settings.network.udpMulticast);

    localStatus_->setValue(state_.settings.network.udpLocalPort == u"0" ? tr("随机") : state_.settings.network.udpLocalPort);
    targetStatus_->setValue(state_.settings.network.udpHost + u':' + QString::number(state_.settings.network.udpPort));
    connection_->setValue(state_.status);
    connection_->setValueTone(connectionTone(state_, &Pal::textDim));
}

bool UdpTab::showsGroupRow() const
{
    return !groupRow_->isHidden();
}

KeyVal *UdpTab::statusRow(const QString &key) const
{
    return TabKit::rowWithKey({localStatus_, targetStatus_, connection_}, key);
}
