#pragma once

#include "ui/theme/pal.h"

#include <QObject>
#include <QVariantAnimation>

class AppState;
class QWidget;

// Owns the look of one themed window: follows the session's dark/light choice,
// fades between the two palettes, and hands the current palette to the stock
// widgets (QPalette and style sheet) and to the painted controls (Pal::of).
class ThemeController : public QObject {
    Q_OBJECT
public:
    static constexpr int switchMs = 200;

    // Themes `root` and every widget below it; lives as long as `root`.
    ThemeController(AppState &state, QWidget *root);

    const Pal &pal() const { return pal_; }
    bool dark() const { return dark_; }

    // The controller theming `widget`'s window, or none.
    static const ThemeController *of(const QWidget *widget);

Q_SIGNALS:
    void palChanged();

private:
    void switchTo(bool dark);
    void apply(const Pal &pal);

    AppState &state_;
    QWidget *root_;
    bool dark_;
    Pal pal_;
    Pal from_;
    QVariantAnimation fade_;
};
