#include "ui/dialogs/crc_dialog.h"

#include "codec/crc.h"
#include "codec/hex.h"
#include "ui/controls/app_button.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/field_row.h"
#include "ui/controls/inset_box.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QApplication>
#include <QClipboard>
#include <QVBoxLayout>

namespace {

constexpr int rowGap = 10;

// "计算值" / "ASCII" and their reading at the far end.
QWidget *resultLine(const QString &caption, ToneLabel *reading)
{
    reading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return spreadRow({new ToneLabel(caption, &Pal::textDim, uiFont(11.5))}, {reading}, 8);
}

} // namespace

CrcDialog::CrcDialog(const QString &input, QWidget *parent)
    : AppDialog(parent, QSize(maxWidth, QWIDGETSIZE_MAX), QMargins(18, 14, 18, 12)), input_(new AppInput(input)),
      algorithm_(new MiniDropdown), swapChip_(new ChipButton(tr("高低互换"))),
      order_(new ToneLabel({}, &Pal::textMuted, uiFont(11))),
      value_(new ToneLabel({}, &Pal::accent, monoLog().sized(14).font)),
      ascii_(new ToneLabel({}, &Pal::textMuted, monoSmall().font)),
      description_(new ToneLabel({}, &Pal::textMuted, uiFont(11))),
      byteCount_(new ToneLabel({}, &Pal::textMuted, uiFont(11)))
{
    // Named for finding them from outside, as tests and accessibility tools do.
    value_->setObjectName(QStringLiteral("value"));
    ascii_->setObjectName(QStringLiteral("ascii"));
    byteCount_->setObjectName(QStringLiteral("byteCount"));
    input_->setMonospace(true);
    input_->setHint(tr("十六进制，如 AA 55 01 02"));
    connect(input_, &AppInput::changed, this, &CrcDialog::recompute);

    for (std::size_t i = 1; i < enumCount<CrcMode>(); ++i) {
        const auto mode = static_cast<CrcMode>(i);
        algorithm_->addItem(QStringLiteral("%1 · %2B").arg(label(mode)).arg(::width(mode)), static_cast<int>(mode));
    }
    connect(algorithm_, &MiniDropdown::changed, this, [this](const QVariant &value) {
        if (!value.isValid())
            return;
        mode_ = static_cast<CrcMode>(value.toInt());
        recompute();
    });

    swapChip_->setSmall(true);
    connect(swapChip_, &QAbstractButton::clicked, this, [this] {
        swap_ = !swap_;
        recompute();
    });

    auto *resultBox = new InsetBox(QMargins(10, 10, 10, 10));
    resultBox->column()->setSpacing(6);
    resultBox->column()->addWidget(resultLine(tr("计算值"), value_));
    resultBox->column()->addWidget(resultLine(QStringLiteral("ASCII"), ascii_));
    description_->setWordWrap(true);
    resultBox->column()->addWidget(description_);

    auto *copy = new AppButton(AppButton::Look::text, tr("复制"), Icon::contentCopy);
    connect(copy, &QAbstractButton::clicked, this, &CrcDialog::copyValue);
    auto *close = new AppButton(AppButton::Look::filled, tr("关闭"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);

    QVBoxLayout *column = this->column();
    column->addWidget(header(Icon::calculate, tr("校验计算器")));
    column->addSpacing(rowGap);
    column->addWidget(new FieldRow(tr("数据"), input_));
    column->addSpacing(rowGap);
    column->addWidget(new FieldRow(tr("算法"), algorithm_));
    column->addSpacing(rowGap);
    column->addWidget(new FieldRow(tr("高低互换"), spreadRow({swapChip_, order_}, {}, 6)));
    column->addSpacing(rowGap + 2);
    column->addWidget(resultBox);
    column->addSpacing(rowGap + 2);
    column->addWidget(spreadRow({byteCount_}, {copy, close}, 6));

    algorithm_->setValue(static_cast<int>(mode_));
    recompute();
}

QByteArray CrcDialog::data() const
{
    return Hex::tryParse(input_->text()).value_or(QByteArray());
}

CrcResult CrcDialog::result() const
{
    return Crc::compute(mode_, data(), swap_);
}

void CrcDialog::recompute()
{
    const CrcResult checksum = result();
    swapChip_->setSelected(swap_);
    order_->setText(swap_ ? tr("低字节在前") : tr("高字节在前"));
    value_->setText(checksum.hexText());
    ascii_->setText(Hex::format(checksum.bytes));
    description_->setText(description(mode_));
    byteCount_->setText(QString::number(data().size()) + tr(" 字节"));
}

void CrcDialog::copyValue()
{
    QApplication::clipboard()->setText(Hex::format(result().bytes, {}));
    showSnackBar(this, tr("校验值已复制"));
}

void showCrcDialog(QWidget *parent, const QString &input)
{
    (new CrcDialog(input, parent))->present();
}
