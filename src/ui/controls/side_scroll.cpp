#include "ui/controls/side_scroll.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// An ordinary wheel turn moves the strip sideways, so it can be scrolled
// without a horizontal wheel and with its scroll bar hidden.
class SidewaysArea : public QScrollArea {
protected:
    void wheelEvent(QWheelEvent *event) override
    {
        const QPoint delta = event->angleDelta();
        if (delta.x() != 0 || delta.y() == 0) {
            QScrollArea::wheelEvent(event);
            return;
        }
        QScrollBar *bar = horizontalScrollBar();
        bar->setValue(bar->value() - delta.y() / 2);
        event->accept();
    }
};

} // namespace

QScrollArea *sideScroll(QWidget *content)
{
    auto *area = new SidewaysArea;
    area->setWidget(content);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return area;
}
