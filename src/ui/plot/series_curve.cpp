/*
 * Draws one stored series on a QCustomPlot without holding any points itself. Each call looks the
 * series up by name in the shared store and has PlotDecimation work out its ranges or vertices, so
 * new points show at the next repaint. The range getters serve axis scaling and draw() the
 * painting; both switch on whether another series stands in for the x axis.
 */
#include "ui/plot/series_curve.h"

#include <cmath>

namespace {

// Turns an optional span into QCustomPlot's convention: with no span `found` becomes false, and
// the default range returned means nothing.
QCPRange toRange(const std::optional<PlotDecimation::Span> &span, bool &found)
{
    found = span.has_value();
    return span ? QCPRange(span->low, span->high) : QCPRange();
}

} // namespace

// The store is kept by reference, so it must outlive the curve.
SeriesCurve::SeriesCurve(QCPAxis *keyAxis, QCPAxis *valueAxis, const PlotSeriesStore &store, const QString &name)
    : QCPAbstractPlottable(keyAxis, valueAxis), store_(store), name_(name)
{
    setName(name);
}

const PlotSeriesStore::Series *SeriesCurve::series() const
{
    // Looked up afresh each time, so callers must check for null.
    return store_.find(name_);
}

double SeriesCurve::selectTest(const QPointF &, bool, QVariant *) const
{
    return -1; // curves are read with the cursor, not selected
}

QCPRange SeriesCurve::getKeyRange(bool &foundRange, QCP::SignDomain) const
{
    const PlotSeriesStore::Series *own = series();
    if (!against_.isEmpty()) {
        const PlotSeriesStore::Series *xs = store_.find(against_);
        return toRange(xs ? PlotDecimation::valueRange(*xs) : std::nullopt, foundRange);
    }
    return toRange(own ? PlotDecimation::keyRange(*own, key_) : std::nullopt, foundRange);
}

QCPRange SeriesCurve::getValueRange(bool &foundRange, QCP::SignDomain, const QCPRange &) const
{
    const PlotSeriesStore::Series *own = series();
    return toRange(own ? PlotDecimation::valueRange(*own) : std::nullopt, foundRange);
}

void SeriesCurve::draw(QCPPainter *painter)
{
    const PlotSeriesStore::Series *own = series();
    QCPAxis *keys = mKeyAxis.data();
    QCPAxis *values = mValueAxis.data();
    // The series that is the x axis has no curve of its own.
    if (!own || !keys || !values || against_ == name_)
        return;
    QVector<QPointF> pixels;
    if (!against_.isEmpty()) {
        const PlotSeriesStore::Series *xs = store_.find(against_);
        if (!xs)
            return;
        // The callback maps to pixels, so these vertices come back ready to draw; those of
        // outline() below are still in axis coordinates.
        pixels = PlotDecimation::against(*xs, *own, [&](double x, double y) {
            return QPointF(keys->coordToPixel(x), values->coordToPixel(y));
        });
    } else {
        // The width is absolute because a reversed axis puts its upper end at the smaller pixel:
        // ends at 649.6 and 50 give 599.6, rounded to 600.
        const QCPRange shown = keys->range();
        pixels = PlotDecimation::outline(*own, key_, {shown.lower, shown.upper},
                                         static_cast<int>(std::lround(std::abs(keys->coordToPixel(shown.upper)
                                                                               - keys->coordToPixel(shown.lower)))));
        for (QPointF &vertex : pixels)
            vertex = QPointF(keys->coordToPixel(vertex.x()), values->coordToPixel(vertex.y()));
    }
    if (pixels.isEmpty())
        return;
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    // A polyline needs two points to show anything, so a lone one is drawn as a dot.
    if (pixels.size() == 1)
        painter->drawPoint(pixels.front());
    else
        painter->drawPolyline(pixels.constData(), static_cast<int>(pixels.size()));
}

void SeriesCurve::drawLegendIcon(QCPPainter *painter, const QRectF &rect) const
{
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}
