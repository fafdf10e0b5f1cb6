#include "ui/controls/status_dot.h"

#include "ui/theme/theme_controller.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace {

constexpr double glowAlpha = 0.5;
constexpr double glowBlur = 4;

} // namespace

StatusDot::StatusDot(PalRole tone, int diameter, bool glow, QWidget *parent) : QWidget(parent), tone_(tone)
{
    setFixedSize(diameter, diameter);
    setGlow(glow);
}

void StatusDot::setTone(PalRole tone)
{
    if (tone == tone_)
        return;
    tone_ = tone;
    applyGlowColour();
    update();
}

void StatusDot::setGlow(bool glow)
{
    if (glow == glows())
        return;
    if (glow) {
        // The effect draws beyond the dot's own box, so the halo does not widen the layout.
        glow_ = new QGraphicsDropShadowEffect(this);
        glow_->setOffset(0, 0);
        glow_->setBlurRadius(glowBlur);
        applyGlowColour();
    } else {
        glow_ = nullptr;
    }
    setGraphicsEffect(glow_); // deletes the previous effect
}

bool StatusDot::event(QEvent *event)
{
    followTheme(this, event, &StatusDot::applyGlowColour);
    return QWidget::event(event);
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Pal::of(this).*tone_);
    painter.drawEllipse(rect());
}

void StatusDot::applyGlowColour()
{
    if (glow_)
        glow_->setColor(withAlpha(Pal::of(this).*tone_, glowAlpha));
}
