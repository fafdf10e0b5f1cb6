#include "ui/dialogs/bridge_dialog.h"

#include "session/app_state.h"
#include "session/session_bridge.h"
#include "session/workspace.h"
#include "ui/controls/app_button.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace {

constexpr int contentWidth = 560;
constexpr QMargins insets(0, 0, 0, 14);

} // namespace

BridgeDialog::BridgeDialog(Workspace &workspace, QWidget *parent)
    : AppDialog(parent, QSize(contentWidth, 640), insets), workspace_(workspace), left_(new MiniDropdown),
      right_(new MiniDropdown), direction_(new MiniDropdown), list_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("bridgeDialog"));
    QVBoxLayout *column = this->column();
    column->addWidget(header(Icon::link, tr("桥接会话")));

    auto *note = new ToneLabel(tr("一个会话收到的数据写到另一个会话的通道，两边的日志都会显示。一侧未打开或写不动时桥接暂停，"
                                  "每个方向最多排队 4 MiB，超出时丢弃最旧的数据。"),
                               &Pal::textDim, uiFont(12));
    note->setWordWrap(true);

    direction_->addItem(tr("双向"), QVariant::fromValue(SessionBridge::Direction::both));
    direction_->addItem(tr("仅 A → B"), QVariant::fromValue(SessionBridge::Direction::forward));
    direction_->addItem(tr("仅 B → A"), QVariant::fromValue(SessionBridge::Direction::backward));
    left_->setObjectName(QStringLiteral("bridgeLeft"));
    right_->setObjectName(QStringLiteral("bridgeRight"));
    direction_->setObjectName(QStringLiteral("bridgeDirection"));
    auto *start = new AppButton(AppButton::Look::filled, tr("开始桥接"), Icon::link);
    start->setObjectName(QStringLiteral("bridgeStart"));

    auto *choice = new QHBoxLayout;
    choice->setSpacing(6);
    choice->addWidget(new ToneLabel(QStringLiteral("A"), &Pal::textDim, uiFont(12)));
    choice->addWidget(left_, 1);
    choice->addWidget(new ToneLabel(QStringLiteral("B"), &Pal::textDim, uiFont(12)));
    choice->addWidget(right_, 1);
    choice->addWidget(direction_);
    choice->addWidget(start);

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(10);
    bodyColumn->addWidget(note);
    bodyColumn->addLayout(choice);
    bodyColumn->addWidget(new ToneLabel(tr("运行中的桥接"), &Pal::text, uiFont(13, QFont::Medium)));
    list_->setSpacing(6);
    bodyColumn->addLayout(list_);
    column->addWidget(inset(body, QMargins(18, 12, 18, 4)));

    connect(start, &QAbstractButton::clicked, this, &BridgeDialog::start);
    connect(&workspace_, &Workspace::sessionsChanged, this, &BridgeDialog::fillChoices);
    connect(&workspace_, &Workspace::bridgesChanged, this, &BridgeDialog::listBridges);
    fillChoices();
    listBridges();
}

QString BridgeDialog::wayText(const QString &from, const QString &to, qint64 forwarded, qint64 queued, qint64 dropped)
{
    const QLocale locale;
    return tr("%1 → %2  已转发 %3 · 排队 %4 · 丢弃 %5")
        .arg(from, to, locale.formattedDataSize(forwarded), locale.formattedDataSize(queued),
             locale.formattedDataSize(dropped));
}

void BridgeDialog::fillChoices()
{
    for (MiniDropdown *box : {left_, right_}) {
        const int kept = box->currentIndex();
        box->clear();
        for (int i = 0; i < workspace_.count(); ++i)
            box->addItem(workspace_.name(i), i);
        box->setCurrentIndex(std::clamp(kept, 0, workspace_.count() - 1));
    }
    if (right_->currentIndex() == left_->currentIndex() && workspace_.count() > 1)
        right_->setCurrentIndex(left_->currentIndex() == 0 ? 1 : 0);
    listBridges();
}

void BridgeDialog::start()
{
    const int left = left_->currentData().toInt();
    const int right = right_->currentData().toInt();
    if (left == right) {
        showSnackBar(this, tr("请选择两个不同的会话"));
        return;
    }
    const auto direction = direction_->currentData().value<SessionBridge::Direction>();
    if (!workspace_.bridge(left, right, direction))
        showSnackBar(this, tr("这两个会话已经桥接"));
}

void BridgeDialog::listBridges()
{
    while (QLayoutItem *item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<SessionBridge *> bridges = workspace_.bridges();
    if (bridges.isEmpty()) {
        list_->addWidget(new ToneLabel(tr("暂无"), &Pal::textDim, uiFont(12)));
        return;
    }
    for (SessionBridge *bridge : bridges) {
        const QString a = workspace_.name(workspace_.indexOf(bridge->left()));
        const QString b = workspace_.name(workspace_.indexOf(bridge->right()));
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *ways = new QVBoxLayout;
        ways->setSpacing(2);
        auto *forward = new ToneLabel({}, &Pal::ok, monoSmall().font);
        auto *backward = new ToneLabel({}, &Pal::tx, monoSmall().font);
        forward->setObjectName(QStringLiteral("bridgeForward"));
        backward->setObjectName(QStringLiteral("bridgeBackward"));
        ways->addWidget(forward);
        ways->addWidget(backward);
        const auto show = [=] {
            const SessionBridge::Counters &ab = bridge->leftToRight();
            const SessionBridge::Counters &ba = bridge->rightToLeft();
            const SessionBridge::Direction direction = bridge->direction();
            forward->setVisible(direction != SessionBridge::Direction::backward);
            backward->setVisible(direction != SessionBridge::Direction::forward);
            forward->setText(wayText(a, b, ab.forwarded, ab.queued, ab.dropped));
            backward->setText(wayText(b, a, ba.forwarded, ba.queued, ba.dropped));
        };
        show();
        connect(bridge, &SessionBridge::countersChanged, row, show);
        auto *stop = new AppButton(AppButton::Look::outlined, tr("停止"));
        stop->setObjectName(QStringLiteral("bridgeStop"));
        connect(stop, &QAbstractButton::clicked, bridge, &SessionBridge::stop);
        line->addLayout(ways, 1);
        line->addWidget(stop);
        list_->addWidget(row);
    }
}
