#include "ui/tabs/filter_field.h"

#include "ui/controls/app_input.h"
#include "ui/controls/field_row.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/spread_row.h"

#include <QHBoxLayout>

FilterField::FilterField(const QString &label, const QString &hint, QWidget *parent)
    : QWidget(parent), input_(new AppInput({})), switch_(new MiniSwitch)
{
    input_->setHint(hint);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FieldRow(label, fillRow({input_, switch_}, input_, 8), labelWidth));
    connect(input_, &AppInput::changed, this, &FilterField::edited);
    connect(switch_, &MiniSwitch::changed, this, &FilterField::toggled);
}

void FilterField::setState(bool enabled, const QString &value)
{
    switch_->setChecked(enabled);
    input_->setEnabled(enabled);
    input_->setValue(enabled ? value : QString());
}
