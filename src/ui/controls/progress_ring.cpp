#include "ui/controls/progress_ring.h"

#include <QPainter>

namespace {

// The arc grows and shrinks between these spans (in degrees) once per turn.
constexpr double shortArc = 40;
constexpr double longArc = 270;

} // namespace

ProgressRing::ProgressRing(int side, double stroke, PalRole tone, QWidget *parent)
    : QWidget(parent), stroke_(stroke), tone_(tone)
{
    setFixedSize(side, side);
    turn_.setStartValue(0.0);
    turn_.setEndValue(1.0);
    turn_.setDuration(turnMs);
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ProgressRing::showEvent(QShowEvent *)
{
    turn_.start();
}

void ProgressRing::hideEvent(QHideEvent *)
{
    turn_.stop();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    const double t = turn_.currentValue().toDouble();
    // The span swells in the first half of a turn and shrinks in the second,
    // while the whole arc keeps turning.
    const double swell = t < 0.5 ? t * 2 : (1 - t) * 2;
    const double span = shortArc + (longArc - shortArc) * swell;
    const double start = -360.0 * t * 1.5;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Pal::of(this).*tone_, stroke_);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const double inset = stroke_ / 2;
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), qRound(start * 16), qRound(-span * 16));
}
