#pragma once

#include <QColor>

class QWidget;

// The seventeen colours every screen paints with; one constant set per theme.
struct Pal {
    QColor bg;
    QColor bar;
    QColor input;
    QColor panel;
    QColor popup;
    QColor divider;
    QColor border;
    QColor text;
    QColor textDim;
    QColor textMuted;
    QColor accent;
    QColor onAccent;
    QColor ok;
    QColor tx;
    QColor error;
    QColor warn;
    QColor info;

    static const Pal &dark();
    static const Pal &light();
    static const Pal &forTheme(bool dark) { return dark ? Pal::dark() : Pal::light(); }

    // The palette of the theme that `widget` is shown in; the dark palette for a
    // widget outside any themed window.
    static Pal of(const QWidget *widget);

    // Every colour interpolated component-wise (alpha, red, green, blue) at `t`.
    Pal lerp(const Pal &other, double t) const;

    bool operator==(const Pal &) const = default;
};

// Names one colour of a palette, so a control can be told which colour to use
// and still follow the theme as it changes.
using PalRole = QColor Pal::*;

// The colour between `from` and `to` at `t`, component-wise on alpha, red, green, blue.
QColor lerpColor(const QColor &from, const QColor &to, double t);

// `color` with its alpha replaced by `alpha` (0..1).
QColor withAlpha(QColor color, double alpha);
