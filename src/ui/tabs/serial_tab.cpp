#include "ui/tabs/serial_tab.h"

#include "session/app_state.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/ink_button.h"
#include "ui/controls/key_val.h"
#include "ui/controls/panel.h"
#include "ui/controls/progress_ring.h"
#include "ui/controls/section_title.h"
#include "ui/controls/tone_label.h"
#include "ui/refresh_gate.h"
#include "ui/tabs/port_dropdown.h"
#include "ui/tabs/serial_params_editor.h"
#include "ui/tabs/tab_kit.h"
#include "ui/theme/text_styles.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr double hintSize = 11;
constexpr double hintLineHeight = 1.4;

// A clickable text in the accent colour.
class TextLink : public InkButton {
public:
    explicit TextLink(const QString &text)
    {
        setText(text);
        setFont(uiFont(hintSize));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        return {static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 4,
                qRound(hintSize * hintLineHeight)};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintInk(painter, rect(), 2);
        painter.setPen(Pal::of(this).accent);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}

} // namespace

SerialTab::SerialTab(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), count_(new ToneLabel({}, &Pal::textMuted, uiFont(11))),
      ports_(new PortDropdown),
      refresh_(new IconAction(Icon::refresh, tr("扫描全部串口（系统 / USB / root）"), &Pal::accent)),
      ring_(new ProgressRing(13, 1.6)), hint_(new ToneLabel({}, &Pal::textMuted, uiFont(hintSize))),
      rootCheck_(new TextLink(tr("检测 root"))),
      empty_(new ToneLabel(tr("没有发现串口，点右侧刷新按钮重新扫描。"), &Pal::textMuted, uiFont(11))),
      editor_(new SerialParamsEditor(state.settings.serial)),
      noPort_(new ToneLabel(tr("未选择端口"), &Pal::textMuted, uiFont(11))), details_(new QWidget)
{
    auto *column = TabKit::tabColumn(this);

    column->addWidget(new SectionTitle(tr("端口"), count_));

    // The refresh button and, while a scan runs, the ring in its place.
    refresh_->setIconSize(QSize(15, 15));
    auto *ringHolder = new QWidget;
    ringHolder->setFixedSize(IconAction::boxSize, IconAction::boxSize);
    auto *ringLayout = new QHBoxLayout(ringHolder);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(ring_, 0, Qt::AlignCenter);
    ringHolder->setToolTip(refresh_->toolTip());
    auto *refreshStack = new QWidget;
    refreshStack_ = new QStackedLayout(refreshStack);
    refreshStack_->addWidget(refresh_);
    refreshStack_->addWidget(ringHolder);
    refreshStack->setFixedSize(IconAction::boxSize, IconAction::boxSize);

    Panel *portPanel = new Panel(8);
    auto *portRow = new QHBoxLayout;
    portRow->setSpacing(6);
    portRow->addWidget(ports_, 1);
    portRow->addWidget(refreshStack);
    portPanel->column()->addLayout(portRow);
    column->addWidget(portPanel);

    // The hint row: what a refresh does, and the way to look for root nodes.
    auto *hintRow = new QWidget;
    auto *hintLine = new QHBoxLayout(hintRow);
    hintLine->setContentsMargins(2, 6, 2, 0);
    hintLine->setSpacing(4);
    const int firstLine = qRound(hintSize * hintLineHeight);
    hintLine->addWidget(new IconLabel(Icon::infoOutline, 12, &Pal::textMuted, QSize(12, firstLine)), 0, Qt::AlignTop);
    hint_->setWordWrap(true);
    hintLine->addWidget(hint_, 1, Qt::AlignTop);
    hintLine->addWidget(rootCheck_, 0, Qt::AlignTop);
    column->addWidget(hintRow);

    empty_->setWordWrap(true);
    empty_->setContentsMargins(2, 6, 2, 0);
    column->addWidget(empty_);

    column->addWidget(editor_);

    column->addWidget(new SectionTitle(tr("端口资讯")));
    Panel *detailPanel = TabKit::rowsPanel();
    detailPanel->column()->setSpacing(4);
    auto *detailColumn = new QVBoxLayout(details_);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(4);
    for (const QString &key : {tr("来源"), tr("描述"), tr("制造商"),
                               tr("序列号"), QStringLiteral("VID:PID"), tr("系统路径"),
                               tr("状态")}) {
        auto *row = new KeyVal(key, {});
        detailColumn->addWidget(row);
        detailRows_ << row;
    }
    detailPanel->column()->addWidget(noPort_);
    detailPanel->column()->addWidget(details_);
    column->addWidget(detailPanel);

    connect(ports_, &MiniDropdown::changed, this, [this](const QVariant &name) { state_.selectPort(name.toString()); });
    connect(ports_, &PortDropdown::pathTyped, this, [this](const QString &path) { state_.selectPort(path); });
    connect(refresh_, &QAbstractButton::clicked, this, [this] { state_.refreshPorts(); });
    connect(rootCheck_, &QAbstractButton::clicked, this, [this] {
        state_.settings.serialChoice.rootChecked = true;
        state_.refreshPorts();
    });
    connect(editor_, &SerialParamsEditor::changed, this, [this](const SerialParams &params) {
        state_.settings.serial = params;
        state_.touch();
    });

    new RefreshGate(state_, this, [this] { refresh(); });
    refresh();
}

std::pair<QString, PalRole> SerialTab::availability(const SerialPortInfo &port) const
{
    if (!state_.isTypedPort(port.name))
        return {port.available ? tr("可用") : tr("不可用"), port.available ? &Pal::ok : &Pal::error};
    // No scan vouches for a typed path: only opening it tells.
    if (state_.connected)
        return {tr("可用"), &Pal::ok};
    if (state_.openFailed)
        return {tr("打开失败"), &Pal::error};
    return {tr("未检测"), &Pal::textMuted};
}

void SerialTab::refresh()
{
    // A path typed by hand is listed but was not found.
    const auto found = std::count_if(state_.ports.begin(), state_.ports.end(),
                                     [this](const SerialPortInfo &port) { return !state_.isTypedPort(port.name); });
    count_->setText(tr("%n 个", "ports found", static_cast<int>(found)));
    ports_->showPorts(state_.ports, state_.settings.serialChoice.selectedPort);

    refreshStack_->setCurrentIndex(state_.scanningPorts ? 1 : 0);
    refresh_->setEnabled(!state_.scanningPorts);
    hint_->setText(state_.scanningPorts ? tr("正在扫描系统串口 / USB 设备 / root 节点…")
                                          : tr("刷新会同时枚举系统串口、USB OTG 设备与 root 设备节点。"));
    rootCheck_->setVisible(!state_.settings.serialChoice.rootChecked);
    empty_->setVisible(state_.ports.isEmpty());

    editor_->setParams(state_.settings.serial);

    const std::optional<SerialPortInfo> port = state_.selectedPortInfo();
    noPort_->setVisible(!port);
    details_->setVisible(port.has_value());
    if (!port)
        return;
    const QList<std::pair<QString, PalRole>> values{
        {state_.isTypedPort(port->name) ? tr("手动输入") : label(port->source), &Pal::accent},
        {port->description, &Pal::textDim},
        {port->manufacturer, &Pal::textDim},
        {orDash(port->serialNumber), &Pal::textDim},
        {orDash(port->vidPid), &Pal::textDim},
        {port->path, &Pal::accent},
        availability(*port),
    };
    for (qsizetype i = 0; i < detailRows_.size(); ++i) {
        detailRows_.at(i)->setValue(values.at(i).first);
        detailRows_.at(i)->setValueTone(values.at(i).second);
    }
}

QString SerialTab::countText() const
{
    return count_->text();
}

QString SerialTab::hintText() const
{
    return hint_->text();
}

bool SerialTab::showsEmptyLine() const
{
    return !empty_->isHidden();
}

bool SerialTab::showsDetails() const
{
    return !details_->isHidden();
}

QString SerialTab::detail(const QString &key) const
{
    const KeyVal *row = TabKit::rowWithKey(detailRows_, key);
    return row ? row->value() : QString();
}
