#pragma once

#include "model/records.h"
#include "ui/theme/pal.h"

#include <QRectF>

class QPainter;

// One entry of the serial tab's port list: a chip naming where the port comes
// from, then the port's name and display name on one line.
namespace PortItem {

constexpr double chipGap = 5;

// The chip's colour: `info` for a system port, `tx` for USB, `warn` for root.
PalRole chipTone(PortSource source);

// "name · displayName".
QString text(const QString &name, const QString &displayName);

// Width the chip of `source` takes.
double chipWidth(PortSource source);

// Draws the entry in `box`, vertically centred, the text cut with an ellipsis.
void paint(QPainter &painter, const QRectF &box, PortSource source, const QString &name, const QString &displayName,
           const Pal &pal);

} // namespace PortItem
