#include "ui/controls/surface.h"

#include <QPainter>
#include <QtMath>

namespace {

class DividerLine : public QWidget {
public:
    explicit DividerLine(double thickness) : thickness_(thickness) { setFixedHeight(qCeil(thickness)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor colour = Pal::of(this).divider;
        if (thickness_ < 1.0)
            colour.setAlphaF(colour.alphaF() * thickness_);
        QPainter(this).fillRect(rect(), colour);
    }

private:
    double thickness_;
};

} // namespace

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

QWidget *horizontalDivider(double thickness)
{
    return new DividerLine(thickness);
}
