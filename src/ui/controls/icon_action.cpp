#include "ui/controls/icon_action.h"

#include "ui/controls/painting.h"

#include <QPainter>

IconAction::IconAction(Icon icon, const QString &toolTip, PalRole tone, QWidget *parent)
    : InkButton(parent), glyph_(icon), tone_(tone)
{
    setToolTip(toolTip);
    setIconSize(QSize(defaultIconSize, defaultIconSize));
    setFixedSize(boxSize, boxSize);
}

void IconAction::setGlyph(Icon icon)
{
    if (glyph_ == icon)
        return;
    glyph_ = icon;
    update();
}

void IconAction::setTone(PalRole tone)
{
    if (tone_ == tone)
        return;
    tone_ = tone;
    update();
}

void IconAction::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintInk(painter, rect(), 3);
    if (hasKeyboardFocus(*this))
        paintFocusRing(painter, rect(), Pal::of(this).accent, 3);
    paintIcon(painter, rect(), glyph_, iconSize().width(), Pal::of(this).*tone_);
}
