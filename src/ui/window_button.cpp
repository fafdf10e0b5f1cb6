/*
 * Paints a caption button from the palette looked up at paint time and a hover level between 0 and
 * 1. Enter and Leave send fade_ towards the other end, and each step asks for a repaint. A tooltip
 * event only starts a timer; the text appears when that runs out, if the pointer is still over the
 * button.
 */
#include "ui/window_button.h"

#include "ui/theme/app_style.h"
#include "ui/theme/pal.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QToolTip>

WindowButton::WindowButton(Icon icon, const QString &toolTip, bool danger, QWidget *parent)
    : QAbstractButton(parent), glyph_(icon), danger_(danger)
{
    setToolTip(toolTip);
    setFixedSize(buttonSize);
    setFocusPolicy(Qt::NoFocus);
    fade_.setDuration(hoverMs);
    fade_.setStartValue(0.0);
    fade_.setEndValue(0.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // The style raises tooltips after its own delay; these wait a little longer.
    toolTipDelay_.setSingleShot(true);
    toolTipDelay_.setInterval(toolTipDelayMs - AppStyle::toolTipDelayMs);
    connect(&toolTipDelay_, &QTimer::timeout, this, [this] {
        if (hovered_)
            QToolTip::showText(QCursor::pos(), this->toolTip(), this);
    });
}

bool WindowButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter: setHovered(true); break;
    case QEvent::Leave: setHovered(false); break;
    case QEvent::ToolTip: toolTipDelay_.start(); return true;
    default: break;
    }
    return QAbstractButton::event(event);
}

void WindowButton::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    // Goes on from the level now shown: a pointer that leaves at 0.4 fades from 0.4 to 0 instead
    // of jumping to 1 first.
    const QVariant from = fade_.currentValue();
    fade_.stop();
    fade_.setStartValue(from);
    fade_.setEndValue(hovered ? 1.0 : 0.0);
    fade_.start();
}

void WindowButton::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    const double hover = fade_.currentValue().toDouble();
    const QColor hoverFill = danger_ ? QColor::fromRgba(dangerHover) : pal.popup;
    const QColor hoverIcon = danger_ ? QColor(Qt::white) : pal.textDim;
    QPainter painter(this);
    // Starting from the same colour at alpha 0 changes the opacity alone; a blend from transparent
    // black would darken the tint on the way.
    painter.fillRect(rect(), lerpColor(withAlpha(hoverFill, 0), hoverFill, hover));
    paintIcon(painter, rect(), glyph_, 14, lerpColor(pal.textDim, hoverIcon, hover));
}
