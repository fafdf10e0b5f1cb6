#include "ui/controls/mini_button.h"

#include "ui/controls/painting.h"
#include "ui/theme/pal.h"
#include "ui/theme/text_styles.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int sidePadding = 6;
constexpr int iconGap = 3;
constexpr double radius = 3;

} // namespace

MiniButton::MiniButton(Icon icon, const QString &label, int height, QWidget *parent)
    : InkButton(parent), icon_(icon), label_(label)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void MiniButton::setLabel(const QString &label)
{
    if (label == label_)
        return;
    label_ = label;
    updateGeometry();
    update();
}

QFont MiniButton::labelFont() const
{
    return uiFont(height() >= 20 ? 11 : 10.5);
}

double MiniButton::iconSize() const
{
    return height() >= 20 ? 12 : 11;
}

QSize MiniButton::sizeHint() const
{
    const double text = QFontMetricsF(labelFont()).horizontalAdvance(label_);
    return {static_cast<int>(std::ceil(2 * sidePadding + iconSize() + iconGap + text)), height()};
}

void MiniButton::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    paintBox(painter, rect(), Qt::transparent, pal.border, radius);
    paintInk(painter, rect(), radius);
    if (hasKeyboardFocus(*this))
        paintFocusRing(painter, rect(), pal.accent, radius);
    const QRectF iconBox(sidePadding, (height() - iconSize()) / 2.0, iconSize(), iconSize());
    paintIcon(painter, iconBox, icon_, iconSize(), pal.textDim);
    painter.setFont(labelFont());
    painter.setPen(isEnabled() ? pal.text : pal.textMuted);
    const QRectF labelBox(iconBox.right() + iconGap, 0, width() - iconBox.right() - iconGap - sidePadding, height());
    painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label_);
}
