#include "ui/controls/ink_button.h"

#include "ui/theme/pal.h"

#include <QPainter>

namespace {

constexpr double hoverAlpha = 0.06;
constexpr double pressedAlpha = 0.12;

} // namespace

InkButton::InkButton(QWidget *parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
}

void InkButton::paintInk(QPainter &painter, const QRectF &box, double radius) const
{
    if (!isEnabled())
        return;
    const double alpha = isDown() ? pressedAlpha : underMouse() ? hoverAlpha : 0.0;
    if (alpha == 0.0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Pal::of(this).text, alpha));
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}
