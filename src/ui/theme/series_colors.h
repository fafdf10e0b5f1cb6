#pragma once

#include "ui/theme/pal.h"

// The line colour of plot series `index` (0..15): the palette's own signal
// colours first, then hues picked to stand apart on the theme's background.
QColor seriesColor(const Pal &pal, bool dark, int index);
