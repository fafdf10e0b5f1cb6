#pragma once

#include <QRect>
#include <QStringList>

#include <vector>

class QCPAbstractPlottable;
class QCustomPlot;

// The plot's legend, kept to at most a third of the plot's width: labels are
// elided to fit, and entries beyond its height scroll with
// the mouse wheel, with a line saying how many more are above or below.
class PlotLegend {
public:
    explicit PlotLegend(QCustomPlot &plot);

    // Shows one entry per graph, in order, labelled `labels`.
    void show(const std::vector<QCPAbstractPlottable *> &graphs, const QStringList &labels);
    // Scrolls by `steps` entries when `pos` is over the legend; true if it was.
    bool scroll(QPoint pos, int steps);
    // Where the graph's entry is, empty while it is scrolled out of view.
    QRect entryOf(const QCPAbstractPlottable *graph) const;

private:
    int rowsThatFit(int entryHeight) const;

    QCustomPlot &plot_;
    std::vector<QCPAbstractPlottable *> graphs_;
    QStringList labels_;
    int first_ = 0;
};
