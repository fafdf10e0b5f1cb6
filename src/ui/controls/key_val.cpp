#include "ui/controls/key_val.h"

#include "ui/controls/caption_column.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>

KeyVal::KeyVal(const QString &key, const QString &value, PalRole valueTone, QWidget *parent)
    : QWidget(parent), key_(new ToneLabel(key, &Pal::textMuted, uiFont(11))),
      value_(new ToneLabel(value, valueTone, monoSmall().font))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    CaptionColumn::enlist(key_, keyWidth);
    row->addWidget(key_, 0, Qt::AlignTop);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value_->setWordWrap(true);
    value_->setTextFormat(Qt::PlainText);
    row->addWidget(value_, 1, Qt::AlignTop);
}

void KeyVal::setValue(const QString &value)
{
    value_->setText(value);
}

void KeyVal::setValueTone(PalRole tone)
{
    value_->setTone(tone);
}

QString KeyVal::key() const
{
    return key_->text();
}

QString KeyVal::value() const
{
    return value_->text();
}

PalRole KeyVal::valueTone() const
{
    return value_->tone();
}

void KeyVal::setKeyWidth(int width)
{
    CaptionColumn::enlist(key_, width);
}

void KeyVal::showEvent(QShowEvent *event)
{
    CaptionColumn::fit(parentWidget());
    QWidget::showEvent(event);
}
