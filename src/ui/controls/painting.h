#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

// A rounded box filled with `fill` and outlined 1 pixel wide with `outline`
// inside `box`; a transparent colour leaves that part out.
void paintBox(QPainter &painter, const QRectF &box, const QColor &fill, const QColor &outline, double radius);

// Whether `widget` holds the focus in a window where the keyboard has moved
// it (Tab, a shortcut): until then a click gives focus without a mark, as the
// platform style's own controls do.
bool hasKeyboardFocus(const QWidget &widget);

// The keyboard focus mark: a ring 2 pixels wide just inside `box`.
void paintFocusRing(QPainter &painter, const QRectF &box, const QColor &colour, double radius);
