/*
 * Fills the plot's QCPLegend with the entries from first_ on, as many as the height allows, with a
 * count line where some lie above or below. show() keeps the graphs and labels it was given, so
 * scroll() only moves first_ and calls show() again, which clamps it. The graph pointers are kept
 * without being owned.
 */
#include "ui/plot/plot_legend.h"

#include <qcustomplot.h>

#include <algorithm>

namespace {

// "↑ 3" or "↓ 5": entries scrolled out of view.
class MoreEntries : public QCPAbstractLegendItem {
public:
    MoreEntries(QCPLegend *legend, const QString &text) : QCPAbstractLegendItem(legend), text_(text) {}

protected:
    void draw(QCPPainter *painter) override
    {
        painter->setFont(mParentLegend->font());
        painter->setPen(mParentLegend->textColor());
        painter->drawText(mRect, Qt::AlignLeft | Qt::AlignVCenter, text_);
    }
    QSize minimumOuterSizeHint() const override
    {
        const QFontMetrics metrics(mParentLegend->font());
        return QSize(metrics.horizontalAdvance(text_), metrics.height()) + QSize(mMargins.left() + mMargins.right(), mMargins.top() + mMargins.bottom());
    }

private:
    QString text_;
};

} // namespace

PlotLegend::PlotLegend(QCustomPlot &plot) : plot_(plot) {}

int PlotLegend::rowsThatFit(int entryHeight) const
{
    const QCPLegend *legend = plot_.legend;
    // The legend's column is the plot's full height, less its own margins.
    const int room = plot_.viewport().height() - legend->margins().top() - legend->margins().bottom() - 24;
    // n rows need only n - 1 gaps, so one gap is added to the room: 100 pixels with entries of 14
    // and gaps of 2 give 102 / 16 = 6 rows. At least one row is reported, however little room
    // there is.
    return std::max(1, (room + legend->rowSpacing()) / std::max(1, entryHeight + legend->rowSpacing()));
}

void PlotLegend::show(const std::vector<QCPAbstractPlottable *> &graphs, const QStringList &labels)
{
    graphs_ = graphs;
    labels_ = labels;
    QCPLegend *legend = plot_.legend;
    // Deletes the old items, so no pointer to an entry may be kept across show().
    legend->clearItems();
    const QFontMetrics metrics(legend->font());
    const int entryHeight = std::max(metrics.height(), legend->iconSize().height()) + 2;
    const int total = static_cast<int>(graphs_.size());
    int rows = rowsThatFit(entryHeight);
    // The lines saying what is out of view take rows of their own.
    if (total > rows)
        rows = std::max(1, rows - 2);
    // 12 entries with room for 6 leave 4 rows, which holds first_ within 0 to 8 whatever scroll()
    // added.
    first_ = std::clamp(first_, 0, std::max(0, total - rows));
    const int last = std::min(total, first_ + rows);
    const int iconRoom = legend->iconSize().width() + legend->iconTextPadding() + 20;
    const int textWidth = std::max(24, plot_.viewport().width() / 3 - iconRoom);
    if (first_ > 0)
        legend->addItem(new MoreEntries(legend, QStringLiteral("↑ %1").arg(first_)));
    for (int i = first_; i < last; ++i) {
        // The shortened text becomes the plottable's name, so name() cannot serve to identify a
        // series.
        graphs_[static_cast<std::size_t>(i)]->setName(metrics.elidedText(labels_.value(i), Qt::ElideMiddle, textWidth));
        legend->addItem(new QCPPlottableLegendItem(legend, graphs_[static_cast<std::size_t>(i)]));
    }
    if (last < total)
        legend->addItem(new MoreEntries(legend, QStringLiteral("↓ %1").arg(total - last)));
    // An empty box would stand beside the curves for nothing.
    legend->setVisible(total > 0);
}

bool PlotLegend::scroll(QPoint pos, int steps)
{
    if (!plot_.legend->visible() || !plot_.legend->outerRect().contains(pos))
        return false;
    first_ += steps;
    show(graphs_, labels_);
    return true;
}

QRect PlotLegend::entryOf(const QCPAbstractPlottable *graph) const
{
    for (int i = 0; i < plot_.legend->itemCount(); ++i) {
        // Null for a count line, which is not a plottable's entry.
        auto *entry = qobject_cast<QCPPlottableLegendItem *>(plot_.legend->item(i));
        if (entry && entry->plottable() == graph)
            return entry->outerRect();
    }
    return {};
}
