#pragma once

#include "ui/theme/pal.h"

#include <QWidget>

// A plain area in one palette colour, optionally with a 1-pixel `divider` line
// along its top or bottom edge (bars, empty regions, the drawer).
class Surface : public QWidget {
    Q_OBJECT
public:
    explicit Surface(PalRole fill, Qt::Edges dividerEdges = {}, QWidget *parent = nullptr);

    PalRole fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PalRole fill_;
    Qt::Edges dividerEdges_;
};

// A `divider` line across the width it is given, `thickness` pixels thick; a
// line thinner than a pixel is drawn as a paler pixel.
QWidget *horizontalDivider(double thickness = 1.0);
