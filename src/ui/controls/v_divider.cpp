#include "ui/controls/v_divider.h"

#include "ui/theme/pal.h"

#include <QPainter>

namespace {

constexpr int sideSpace = 3;

} // namespace

VDivider::VDivider(int height, QWidget *parent) : QWidget(parent)
{
    setFixedSize(2 * sideSpace + 1, height);
}

void VDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(sideSpace, 0, 1, height(), Pal::of(this).divider);
}
