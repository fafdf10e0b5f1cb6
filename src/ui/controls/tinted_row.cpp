#include "ui/controls/tinted_row.h"

#include "ui/controls/painting.h"
#include "ui/theme/pal.h"

#include <QPainter>

namespace {

constexpr double fillAlpha = 0.12;
constexpr double outlineAlpha = 0.4;

} // namespace

void TintedRow::paintEvent(QPaintEvent *)
{
    const QColor accent = Pal::of(this).accent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, rect(), withAlpha(accent, fillAlpha), withAlpha(accent, outlineAlpha), 3);
}
