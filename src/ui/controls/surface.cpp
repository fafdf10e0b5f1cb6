#include "ui/controls/surface.h"

#include <QPainter>

Surface::Surface(PalRole fill, Qt::Edges dividerEdges, QWidget *parent)
    : QWidget(parent), fill_(fill), dividerEdges_(dividerEdges)
{
}

void Surface::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), pal.*fill_);
    if (dividerEdges_ & Qt::TopEdge)
        painter.fillRect(0, 0, width(), 1, pal.divider);
    if (dividerEdges_ & Qt::BottomEdge)
        painter.fillRect(0, height() - 1, width(), 1, pal.divider);
    if (dividerEdges_ & Qt::RightEdge)
        painter.fillRect(width() - 1, 0, 1, height(), pal.divider);
}

QWidget *horizontalDivider()
{
    auto *line = new Surface(&Pal::divider);
    line->setFixedHeight(1);
    return line;
}
