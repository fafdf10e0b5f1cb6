#include "ui/controls/tone_label.h"

#include "ui/theme/theme_controller.h"

#include <QEvent>
#include <QPainter>

ToneLabel::ToneLabel(const QString &text, PalRole tone, const QFont &font, QWidget *parent)
    : QLabel(text, parent), tone_(tone)
{
    setFont(font);
    // Inside a button a label would paint with the button's text role.
    setForegroundRole(QPalette::WindowText);
    applyTone();
}

void ToneLabel::setTone(PalRole tone)
{
    if (tone == tone_)
        return;
    tone_ = tone;
    applyTone();
}

void ToneLabel::setElided(bool elided)
{
    if (elided_ == elided)
        return;
    elided_ = elided;
    updateGeometry();
    update();
}

QSize ToneLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    return elided_ ? QSize(0, hint.height()) : hint;
}

bool ToneLabel::event(QEvent *event)
{
    followTheme(this, event, &ToneLabel::applyTone);
    return QLabel::event(event);
}

void ToneLabel::paintEvent(QPaintEvent *event)
{
    if (!elided_) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect box = contentsRect();
    painter.drawText(box, static_cast<int>(alignment()) | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
}

void ToneLabel::applyTone()
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Pal::of(this).*tone_);
    setPalette(colours);
}
