#include "ui/controls/chip_button.h"

#include "ui/controls/painting.h"
#include "ui/theme/pal.h"
#include "ui/theme/text_styles.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int sidePadding = 8;
constexpr int iconGap = 4;
constexpr double radius = 3;

} // namespace

ChipButton::ChipButton(const QString &label, QWidget *parent) : InkButton(parent), label_(label)
{
    setFixedHeight(chipHeight);
}

void ChipButton::setLabel(const QString &label)
{
    if (label_ == label)
        return;
    label_ = label;
    updateGeometry();
    update();
}

void ChipButton::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void ChipButton::setGlyph(std::optional<Icon> icon)
{
    if (glyph_ == icon)
        return;
    glyph_ = icon;
    update();
}

void ChipButton::setSmall(bool small)
{
    if (small_ == small)
        return;
    small_ = small;
    updateGeometry();
    update();
}

QFont ChipButton::labelFont() const
{
    return uiFont(small_ ? 11 : 11.5);
}

QSize ChipButton::sizeHint() const
{
    const double labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(label_);
    return {static_cast<int>(std::ceil(2 * sidePadding + iconBox() + iconGap + labelWidth)), chipHeight};
}

void ChipButton::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    const QColor fill = selected_ ? pal.accent : isEnabled() ? pal.input : QColor(Qt::transparent);
    paintBox(painter, rect(), fill, selected_ ? pal.accent : pal.border, radius);
    paintInk(painter, rect(), radius);
    if (hasKeyboardFocus(*this))
        paintFocusRing(painter, rect(), selected_ ? pal.onAccent : pal.accent, radius);

    const QRectF iconRect(sidePadding, (height() - iconBox()) / 2.0, iconBox(), iconBox());
    const std::optional<Icon> shown = selected_ && !glyph_ ? std::optional(Icon::check) : glyph_;
    if (shown)
        paintIcon(painter, iconRect, *shown, iconBox(), selected_ ? pal.onAccent : pal.textDim);

    painter.setFont(labelFont());
    painter.setPen(selected_ ? pal.onAccent : pal.text);
    const QRectF labelRect(iconRect.right() + iconGap, 0, width() - iconRect.right() - iconGap - sidePadding,
                           height());
    painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label_);
}
