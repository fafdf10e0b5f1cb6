/*
 * Picks a plot line's colour from the given palette for the first five indices and from a fixed
 * hue table for the theme after that.
 */
#include "ui/theme/series_colors.h"

#include <array>

namespace {

constexpr std::array<QRgb, 11> darkHues{
    0xFFC586F0, 0xFF4EC9B0, 0xFFFF9E64, 0xFFF47FB4, 0xFFB5CEA8, 0xFF9CDCFE,
    0xFFD7BA7D, 0xFFA0A0FF, 0xFF7FD8D8, 0xFFE0E070, 0xFFBDBDBD,
};
constexpr std::array<QRgb, 11> lightHues{
    0xFF8E3FC0, 0xFF00806E, 0xFFC2500A, 0xFFB8286E, 0xFF4F7A2A, 0xFF1A7FB5,
    0xFF8A6A1F, 0xFF4848C8, 0xFF00798C, 0xFF7A7A00, 0xFF666666,
};

} // namespace

QColor seriesColor(const Pal &pal, bool dark, int index)
{
    const std::array<QColor, 5> signal{pal.info, pal.ok, pal.tx, pal.error, pal.warn};
    if (index < static_cast<int>(signal.size()))
        return signal[static_cast<std::size_t>(index)];
    const auto &hues = dark ? darkHues : lightHues;
    // Index 5 takes hue 0 and index 15 hue 10; the modulo makes index 16 start again at hue 0.
    return QColor::fromRgba(hues[static_cast<std::size_t>(index - static_cast<int>(signal.size())) % hues.size()]);
}
