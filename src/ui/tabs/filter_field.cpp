#include "ui/tabs/filter_field.h"

#include "ui/controls/app_input.h"
#include "ui/controls/field_row.h"
#include "ui/controls/mini_switch.h"

#include <QHBoxLayout>

FilterField::FilterField(const QString &label, const QString &hint, QWidget *parent)
    : QWidget(parent), input_(new AppInput({})), switch_(new MiniSwitch)
{
    input_->setHint(hint);
    auto *field = new QWidget;
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(input_, 1);
    row->addWidget(switch_);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FieldRow(label, field, labelWidth));
    connect(input_, &AppInput::changed, this, &FilterField::edited);
    connect(switch_, &MiniSwitch::changed, this, &FilterField::toggled);
}

void FilterField::setState(bool enabled, const QString &value)
{
    switch_->setChecked(enabled);
    input_->setEnabled(enabled);
    input_->setValue(enabled ? value : QString());
}
