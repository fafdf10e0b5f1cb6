#include "ui/dialogs/edit_form.h"

#include "ui/controls/app_button.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/num_box.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QVBoxLayout>

namespace {

constexpr QMargins insets(22, 18, 22, 14);
constexpr int fieldGap = 10;

} // namespace

EditForm::EditForm(const QString &title, int contentWidth, QWidget *parent)
    : AppDialog(parent, QSize(contentWidth + insets.left() + insets.right() + 2, QWIDGETSIZE_MAX), insets),
      fields_(new QVBoxLayout)
{
    fields_->setContentsMargins(0, 0, 0, 0);
    fields_->setSpacing(fieldGap);

    auto *cancel = new AppButton(AppButton::Look::text, tr("取消"));
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    auto *confirm = new AppButton(AppButton::Look::filled, tr("确定"));
    connect(confirm, &QAbstractButton::clicked, this, [this] {
        // A number still being typed counts, as if its box had been left.
        for (NumBox *box : findChildren<NumBox *>())
            box->finishEdit();
        if (acceptable_ && !acceptable_())
            return;
        if (store_)
            store_();
        accept();
    });

    QVBoxLayout *column = this->column();
    column->addWidget(new ToneLabel(title, &Pal::text, uiFont(15)));
    column->addSpacing(16);
    column->addLayout(fields_);
    column->addSpacing(18);
    column->addWidget(spreadRow({}, {cancel, confirm}, 8));
}

ChipButton *EditForm::flagChip(const QString &label, bool *flag, std::function<void()> changed)
{
    auto *chip = new ChipButton(label);
    chip->setSmall(true);
    chip->setSelected(*flag);
    connect(chip, &QAbstractButton::clicked, this, [chip, flag, changed = std::move(changed)] {
        *flag = !*flag;
        chip->setSelected(*flag);
        if (changed)
            changed();
    });
    return chip;
}
