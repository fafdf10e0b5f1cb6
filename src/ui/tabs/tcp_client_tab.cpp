#include "ui/tabs/tcp_client_tab.h"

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
#include "ui/local_net_card.h"
#include "ui/refresh_gate.h"
#include "ui/tabs/tab_kit.h"
#include "ui/theme/text_styles.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int localBindHeight = 30;
constexpr int maxPort = 65535;
constexpr int maxWaitMs = 600000;

} // namespace

TcpClientTab::TcpClientTab(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), netCard_(new LocalNetCard(state)), host_(new AppInput(state.settings.network.host)),
      port_(TabKit::numBox(state.settings.network.port, 0, maxPort)), localBind_(new QLineEdit),
      timeout_(TabKit::numBox(state.settings.network.timeoutMs, 0, maxWaitMs)), heartbeat_(new MiniSwitch(state.settings.network.heartbeat)),
      heartbeatMs_(TabKit::numBox(state.settings.network.heartbeatMs, 0, maxWaitMs)),
      status_(new KeyVal(tr("连接状态"), {})), remote_(new KeyVal(tr("远端"), {})),
      traffic_(new KeyVal(tr("收发"), {}))
{
    auto *column = TabKit::tabColumn(this);
    column->addWidget(netCard_);

    host_->setHint(tr("IP 或域名"));
    // Starts empty whenever the tab is built; what is typed goes to the
    // session as it is typed, without marking the settings changed.
    localBind_->setFixedHeight(localBindHeight);
    localBind_->setFont(uiFont(12.5));
    localBind_->setPlaceholderText(tr("可选，留空自动"));

    column->addWidget(new SectionTitle(tr("目标")));
    Panel *target = TabKit::rowsPanel();
    target->column()->addWidget(new FieldRow(tr("地址"), host_));
    target->column()->addWidget(
        new FieldRow(tr("端口"), TabKit::withNote(port_, tr("支持 IPv4 / IPv6"))));
    target->column()->addWidget(new FieldRow(tr("本地绑定"), localBind_));
    target->column()->addWidget(new FieldRow(tr("超时"), TabKit::withNote(timeout_, QStringLiteral("ms"))));
    column->addWidget(target);

    column->addWidget(new SectionTitle(tr("心跳")));
    Panel *beat = TabKit::rowsPanel();
    beat->column()->addWidget(
        TabKit::switchLine(tr("定时发送心跳包（可选）"), 12, &Pal::textDim, heartbeat_, 26));
    intervalRow_ = new FieldRow(tr("间隔"), TabKit::withNote(heartbeatMs_, QStringLiteral("ms")));
    beat->column()->addWidget(intervalRow_);
    column->addWidget(beat);

    column->addWidget(new SectionTitle(tr("状态")));
    Panel *status = TabKit::rowsPanel();
    status->column()->setSpacing(4);
    for (KeyVal *row : {status_, remote_, traffic_})
        status->column()->addWidget(row);
    column->addWidget(status);

    auto *hint = new Hint(tr("对端关闭时会话转红色提示，可一键重连；发送失败不会被静默丢弃。"));
    hint->setContentsMargins(0, 8, 0, 0);
    column->addWidget(hint);

    TabKit::store(host_, state_, &state_.settings.network.host);
    TabKit::store(port_, state_, &state_.settings.network.port);
    TabKit::store(timeout_, state_, &state_.settings.network.timeoutMs);
    TabKit::store(heartbeat_, state_, &state_.settings.network.heartbeat);
    TabKit::store(heartbeatMs_, state_, &state_.settings.network.heartbeatMs);
    connect(localBind_, &QLineEdit::textEdited, this, [this](const QString &text) { state_.settings.network.localBind = text; });

    new RefreshGate(state_, this, [this] { refresh(); });
    refresh();
}

void TcpClientTab::refresh()
{
    host_->setValue(state_.settings.network.host);
    port_->setValue(state_.settings.network.port);
    timeout_->setValue(state_.settings.network.timeoutMs);
    heartbeat_->setChecked(state_.settings.network.heartbeat);
    heartbeatMs_->setValue(state_.settings.network.heartbeatMs);
    intervalRow_->setVisible(state_.settings.network.heartbeat);

    status_->setValue(state_.status);
    status_->setValueTone(connectionTone(state_, &Pal::textDim));
    remote_->setValue(state_.settings.network.host + u':' + QString::number(state_.settings.network.port));
    traffic_->setValue(QStringLiteral("TX %1 B / RX %2 B").arg(state_.txBytes).arg(state_.rxBytes));
}

bool TcpClientTab::showsHeartbeatInterval() const
{
    return !intervalRow_->isHidden();
}

KeyVal *TcpClientTab::statusRow(const QString &key) const
{
    return TabKit::rowWithKey({status_, remote_, traffic_}, key);
}
