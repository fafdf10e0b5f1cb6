#include "ui/controls/mini_switch.h"

#include "ui/controls/painting.h"

#include "ui/theme/pal.h"

#include <QPainter>

namespace {

constexpr double thumbSize = 12;
constexpr double thumbInset = 2;
constexpr double thumbTravel = 12; // from 2 to 14 from the left

void settle(QVariantAnimation &animation, bool on)
{
    animation.setDuration(MiniSwitch::animationMs);
    animation.setStartValue(on ? 1.0 : 0.0);
    animation.setEndValue(on ? 1.0 : 0.0);
}

void slide(QVariantAnimation &animation, bool on)
{
    const QVariant from = animation.currentValue();
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(on ? 1.0 : 0.0);
    animation.start();
}

} // namespace

MiniSwitch::MiniSwitch(bool on, QWidget *parent) : QAbstractButton(parent)
{
    // Checkable, so that accessibility reports a toggle and its value.
    setCheckable(true);
    setChecked(on);
    setFixedSize(trackSize);
    setCursor(Qt::PointingHandCursor);
    settle(colour_, on);
    settle(thumb_, on);
    thumb_.setEasingCurve(QEasingCurve::OutCubic);
    for (QVariantAnimation *animation : {&colour_, &thumb_})
        connect(animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        slide(colour_, checked);
        slide(thumb_, checked);
    });
}

void MiniSwitch::nextCheckState()
{
    Q_EMIT changed(!isChecked());
}

void MiniSwitch::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    const double colour = colour_.currentValue().toDouble();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = trackSize.height() / 2.0;
    painter.setBrush(lerpColor(pal.border, pal.accent, colour));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), trackSize), radius, radius);
    painter.setBrush(lerpColor(pal.textDim, pal.onAccent, colour));
    painter.drawEllipse(QRectF(thumbInset + thumbTravel * thumb_.currentValue().toDouble(), thumbInset,
                               thumbSize, thumbSize));
    if (hasKeyboardFocus(*this))
        paintFocusRing(painter, rect(), lerpColor(pal.accent, pal.text, colour), radius);
}
