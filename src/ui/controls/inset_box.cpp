#include "ui/controls/inset_box.h"

#include "ui/controls/painting.h"
#include "ui/theme/pal.h"

#include <QPainter>
#include <QVBoxLayout>

InsetBox::InsetBox(QMargins padding, QWidget *parent) : QWidget(parent), column_(new QVBoxLayout(this))
{
    // The outline sits inside the box, so the content starts past it.
    column_->setContentsMargins(padding + QMargins(1, 1, 1, 1));
    column_->setSpacing(0);
}

void InsetBox::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    paintBox(painter, rect(), pal.input, pal.divider, cornerRadius);
}
