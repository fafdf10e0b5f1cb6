#pragma once

#include "session/plot_decimation.h"

#include <qcustomplot.h>

// One stored series drawn straight from the store, at the plot's pixel
// resolution: no copy of its points is kept or made per repaint. Against
// another series (`setAgainst`), its values are drawn over that one's.
class SeriesCurve : public QCPAbstractPlottable {
public:
    SeriesCurve(QCPAxis *keyAxis, QCPAxis *valueAxis, const PlotSeriesStore &store, const QString &name);

    const QString &seriesName() const { return name_; }
    void setKey(PlotDecimation::Key key) { key_ = key; }
    // The series whose values are the x axis; empty for the key.
    void setAgainst(const QString &xName) { against_ = xName; }

    const PlotSeriesStore::Series *series() const;

    double selectTest(const QPointF &pos, bool onlySelectable, QVariant *details = nullptr) const override;
    QCPRange getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter *painter) override;
    void drawLegendIcon(QCPPainter *painter, const QRectF &rect) const override;

private:
    const PlotSeriesStore &store_;
    QString name_;
    QString against_;
    PlotDecimation::Key key_ = PlotDecimation::Key::sample;
};
