#include "ui/controls/panel.h"

#include "ui/controls/painting.h"
#include "ui/theme/pal.h"

#include <QPainter>
#include <QVBoxLayout>

Panel::Panel(int padding, QWidget *parent) : QWidget(parent), column_(new QVBoxLayout(this))
{
    // The outline sits inside the box, so the content starts past it.
    column_->setContentsMargins(padding + 1, padding + 1, padding + 1, padding + 1);
    column_->setSpacing(0);
}

void Panel::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    paintBox(painter, rect(), pal.panel, pal.divider, 3);
}
