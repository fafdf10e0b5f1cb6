#include "ui/theme/pal.h"

#include <array>
#include <cmath>

namespace {

constexpr std::array<PalRole, 17> allRoles{
    &Pal::bg,   &Pal::bar,      &Pal::input,  &Pal::panel, &Pal::popup, &Pal::divider,
    &Pal::border, &Pal::text,   &Pal::textDim, &Pal::textMuted, &Pal::accent, &Pal::onAccent,
    &Pal::ok,   &Pal::tx,       &Pal::error,  &Pal::warn,  &Pal::info,
};

int lerpChannel(int a, int b, double t)
{
    return std::clamp(static_cast<int>(std::lround(a + (b - a) * t)), 0, 255);
}

} // namespace

const Pal &Pal::dark()
{
    static const Pal pal{
        .bg = QColor::fromRgba(0xFF1F1F1F),
        .bar = QColor::fromRgba(0xFF181818),
        .input = QColor::fromRgba(0xFF313131),
        .panel = QColor::fromRgba(0xFF202020),
        .popup = QColor::fromRgba(0xFF202020),
        .divider = QColor::fromRgba(0xFF2B2B2B),
        .border = QColor::fromRgba(0xFF3C3C3C),
        .text = QColor::fromRgba(0xFFF2F2F2),
        .textDim = QColor::fromRgba(0xFFC4C4C4),
        .textMuted = QColor::fromRgba(0xFF9AA0A6),
        .accent = QColor::fromRgba(0xFF0078D4),
        .onAccent = QColor::fromRgba(0xFFFFFFFF),
        .ok = QColor::fromRgba(0xFF22D08A),
        .tx = QColor::fromRgba(0xFFE8CC8A),
        .error = QColor::fromRgba(0xFFF85149),
        .warn = QColor::fromRgba(0xFFCCA700),
        .info = QColor::fromRgba(0xFF6CB8FF),
    };
    return pal;
}

const Pal &Pal::light()
{
    static const Pal pal{
        .bg = QColor::fromRgba(0xFFFFFFFF),
        .bar = QColor::fromRgba(0xFFF8F8F8),
        .input = QColor::fromRgba(0xFFFFFFFF),
        .panel = QColor::fromRgba(0xFFFFFFFF),
        .popup = QColor::fromRgba(0xFFFFFFFF),
        .divider = QColor::fromRgba(0xFFE5E5E5),
        .border = QColor::fromRgba(0xFFCECECE),
        .text = QColor::fromRgba(0xFF101010),
        .textDim = QColor::fromRgba(0xFF3D3D3D),
        .textMuted = QColor::fromRgba(0xFF5A5A5A),
        .accent = QColor::fromRgba(0xFF005FB8),
        .onAccent = QColor::fromRgba(0xFFFFFFFF),
        .ok = QColor::fromRgba(0xFF0B6B0B),
        .tx = QColor::fromRgba(0xFF6F5C00),
        .error = QColor::fromRgba(0xFFCD3131),
        .warn = QColor::fromRgba(0xFFA15C00),
        .info = QColor::fromRgba(0xFF005FB8),
    };
    return pal;
}

Pal Pal::lerp(const Pal &other, double t) const
{
    Pal mixed;
    for (PalRole role : allRoles)
        mixed.*role = lerpColor(this->*role, other.*role, t);
    return mixed;
}

QColor lerpColor(const QColor &from, const QColor &to, double t)
{
    return QColor(lerpChannel(from.red(), to.red(), t), lerpChannel(from.green(), to.green(), t),
                  lerpChannel(from.blue(), to.blue(), t), lerpChannel(from.alpha(), to.alpha(), t));
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}
