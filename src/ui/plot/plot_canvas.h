#pragma once

#include <qcustomplot.h>

// The plot's drawing surface. It keeps the last area it had while a layout
// squeezes it to nothing: QCustomPlot sizes its paint buffers by that area
// and redraws on every resize, and a buffer of no size cannot be painted into.
class PlotCanvas : public QCustomPlot {
public:
    using QCustomPlot::QCustomPlot;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
