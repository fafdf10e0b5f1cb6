#include "ui/tabs/serial_params_editor.h"

#include "ui/controls/caption_column.h"
#include "ui/controls/field_row.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/num_box.h"
#include "ui/controls/panel.h"
#include "ui/controls/section_title.h"
#include "ui/controls/surface.h"
#include "ui/controls/tone_label.h"
#include "ui/tabs/tab_kit.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {

constexpr int readTimeoutWidth = 76;
constexpr int switchRowHeight = 30;
constexpr int switchLabelWidth = 34;
constexpr int menuIconSize = 15;

// A control line: the line's name in a narrow box, what it means, and its switch.
QWidget *switchRow(const QString &label, const QString &description, MiniSwitch *control)
{
    auto *holder = new QWidget;
    holder->setFixedHeight(switchRowHeight);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *name = new ToneLabel(label, &Pal::textDim, uiFont(11.5));
    CaptionColumn::enlist(name, switchLabelWidth);
    row->addWidget(name);
    auto *meaning = new ToneLabel(description, &Pal::textMuted, uiFont(11));
    meaning->setElided(true);
    row->addWidget(meaning, 1);
    row->addWidget(control, 0, Qt::AlignVCenter);
    return holder;
}

MiniDropdown *dropdown(const QList<std::pair<QString, QVariant>> &items)
{
    auto *box = new MiniDropdown(32);
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    return box;
}

} // namespace

const QList<int> &SerialParamsEditor::commonBauds()
{
    static const QList<int> rates{1200,   2400,   4800,   9600,   14400,  19200,   38400,   57600,   115200,
                                  128000, 230400, 256000, 460800, 500000, 921600, 1000000, 1500000, 2000000};
    return rates;
}

SerialParamsEditor::SerialParamsEditor(const SerialParams &params, QWidget *parent)
    : QWidget(parent), params_(params), baud_(new NumBox(params.baud, minBaud, maxBaud)),
      baudMenuButton_(new IconAction(Icon::expandMore, tr("常用波特率"), &Pal::textMuted)),
      baudMenu_(new QMenu(this)),
      dataBits_(dropdown({{QStringLiteral("5"), 5}, {QStringLiteral("6"), 6}, {QStringLiteral("7"), 7},
                          {QStringLiteral("8"), 8}})),
      stopBits_(dropdown({{QStringLiteral("1"), 1}, {QStringLiteral("2"), 2}, {QStringLiteral("1.5"), 3}})),
      parity_(dropdown({{tr("无 None"), QStringLiteral("none")},
                        {tr("偶校验 Even"), QStringLiteral("even")},
                        {tr("奇校验 Odd"), QStringLiteral("odd")},
                        {tr("标记 Mark"), QStringLiteral("mark")},
                        {tr("空格 Space"), QStringLiteral("space")}})),
      flow_(dropdown({{tr("无流控"), QStringLiteral("none")},
                      {tr("RTS/CTS 硬件流控"), QStringLiteral("rtscts")},
                      {tr("XON/XOFF 软件流控"), QStringLiteral("xonxoff")}})),
      readTimeout_(TabKit::numBox(params.readTimeoutMs, minReadTimeoutMs, maxReadTimeoutMs, readTimeoutWidth)),
      dtr_(new MiniSwitch(params.dtr)), rts_(new MiniSwitch(params.rts))
{
    baud_->setObjectName(QStringLiteral("baud"));
    readTimeout_->setObjectName(QStringLiteral("readTimeout"));

    baudMenuButton_->setIconSize(QSize(menuIconSize, menuIconSize));
    baudMenu_->setFont(uiFont(11.5));
    // Items 28 high.
    baudMenu_->setStyleSheet(QStringLiteral("QMenu::item { padding: 5px 16px; }"));
    for (const int rate : commonBauds()) {
        QAction *action = baudMenu_->addAction(QString::number(rate));
        connect(action, &QAction::triggered, this, [this, rate] { report(&SerialParams::baud, rate); });
    }
    connect(baudMenuButton_, &QAbstractButton::clicked, this, [this] {
        baudMenu_->popup(baudMenuButton_->mapToGlobal(QPoint(0, baudMenuButton_->height())));
    });

    connect(baud_, &NumBox::changed, this, [this](int value) { report(&SerialParams::baud, value); });
    connect(dataBits_, &MiniDropdown::changed, this,
            [this](const QVariant &value) { report(&SerialParams::dataBits, value.toInt()); });
    connect(stopBits_, &MiniDropdown::changed, this,
            [this](const QVariant &value) { report(&SerialParams::stopBits, value.toInt()); });
    connect(parity_, &MiniDropdown::changed, this,
            [this](const QVariant &value) { report(&SerialParams::parity, value.toString()); });
    connect(flow_, &MiniDropdown::changed, this,
            [this](const QVariant &value) { report(&SerialParams::flow, value.toString()); });
    connect(readTimeout_, &NumBox::changed, this, [this](int value) { report(&SerialParams::readTimeoutMs, value); });
    connect(dtr_, &MiniSwitch::changed, this, [this](bool on) { report(&SerialParams::dtr, on); });
    connect(rts_, &MiniSwitch::changed, this, [this](bool on) { report(&SerialParams::rts, on); });

    auto *column = TabKit::tabColumn(this);

    column->addWidget(new SectionTitle(tr("串口参数")));
    Panel *fields = TabKit::rowsPanel();
    auto *baudRow = new QWidget;
    auto *baudLine = new QHBoxLayout(baudRow);
    baudLine->setContentsMargins(0, 0, 0, 0);
    baudLine->setSpacing(2);
    baudLine->addWidget(baud_, 1);
    baudLine->addWidget(baudMenuButton_);
    fields->column()->addWidget(new FieldRow(tr("波特率"), baudRow));
    fields->column()->addWidget(new FieldRow(tr("数据位"), dataBits_));
    fields->column()->addWidget(new FieldRow(tr("停止位"), stopBits_));
    fields->column()->addWidget(new FieldRow(tr("校验位"), parity_));
    fields->column()->addWidget(new FieldRow(tr("流控"), flow_));
    fields->column()->addWidget(
        new FieldRow(tr("读超时"), TabKit::withNote(readTimeout_, QStringLiteral("ms"))));
    column->addWidget(fields);

    column->addWidget(new SectionTitle(tr("控制线")));
    Panel *lines = TabKit::rowsPanel();
    lines->column()->setSpacing(0);
    lines->column()->setContentsMargins(11, 2, 11, 2);
    lines->column()->addWidget(switchRow(QStringLiteral("DTR"), tr("数据终端就绪"), dtr_));
    lines->column()->addWidget(horizontalDivider());
    lines->column()->addWidget(switchRow(QStringLiteral("RTS"), tr("请求发送"), rts_));
    column->addWidget(lines);

    setParams(params);
}

void SerialParamsEditor::setParams(const SerialParams &params)
{
    params_ = params;
    baud_->setValue(params.baud);
    dataBits_->setValue(params.dataBits);
    stopBits_->setValue(params.stopBits);
    parity_->setValue(params.parity);
    flow_->setValue(params.flow);
    readTimeout_->setValue(params.readTimeoutMs);
    dtr_->setChecked(params.dtr);
    rts_->setChecked(params.rts);
}

template <typename T> void SerialParamsEditor::report(T SerialParams::*field, const T &value)
{
    params_.*field = value;
    Q_EMIT changed(params_);
}
