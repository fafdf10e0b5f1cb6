#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// A rounded box filled with `fill` and outlined 1 pixel wide with `outline`
// inside `box`; a transparent colour leaves that part out.
void paintBox(QPainter &painter, const QRectF &box, const QColor &fill, const QColor &outline, double radius);
