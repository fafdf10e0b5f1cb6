#include "ui/controls/icon_label.h"

#include <QPainter>

IconLabel::IconLabel(Icon icon, double iconSize, PalRole tone, QSize box, QWidget *parent)
    : QWidget(parent), icon_(icon), iconSize_(iconSize), tone_(tone)
{
    setFixedSize(box);
}

void IconLabel::setIcon(Icon icon)
{
    if (icon_ == icon)
        return;
    icon_ = icon;
    update();
}

void IconLabel::setTone(PalRole tone)
{
    if (tone_ == tone)
        return;
    tone_ = tone;
    update();
}

void IconLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintIcon(painter, rect(), icon_, iconSize_, Pal::of(this).*tone_);
}
