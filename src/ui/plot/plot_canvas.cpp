/*
 * Passes resizes on to QCustomPlot unless the new size is empty.
 */
#include "ui/plot/plot_canvas.h"

#include <QResizeEvent>

void PlotCanvas::resizeEvent(QResizeEvent *event)
{
    if (event->size().isEmpty()) {
        QWidget::resizeEvent(event);
        return;
    }
    QCustomPlot::resizeEvent(event);
}
