#pragma once

#include "ui/theme/pal.h"

#include <QEvent>
#include <QObject>
#include <QVariantAnimation>
#include <QWidget>

class AppState;

// Owns the look of one themed window: follows the session's dark/light choice,
// fades between the two palettes, and hands the current palette to the stock
// widgets (QPalette and style sheet) and to the painted controls (Pal::of).
class ThemeController : public QObject {
    Q_OBJECT
public:
    static constexpr int switchMs = 200;

    // Themes `root` and every widget below it, following `state`'s choice;
    // lives as long as `root`.
    ThemeController(AppState &state, QWidget *root);

    // Follows `state`'s choice too (a window with several sessions, which
    // share one choice, follows each of them).
    void follow(AppState &state);

    const Pal &pal() const { return pal_; }
    bool dark() const { return dark_; }

    // The controller theming `widget`'s window, or none.
    static const ThemeController *of(const QWidget *widget);

Q_SIGNALS:
    void palChanged();

private:
    void switchTo(bool dark);
    void apply(const Pal &pal);

    QWidget *root_;
    bool dark_;
    Pal pal_;
    Pal from_;
    QVariantAnimation fade_;
};

// For a widget that keeps colours taken from the palette: called from its
// event(), it runs `apply` once the widget is shown or moved to another parent
// (when its window, and so its theme, is settled) and on every palette step of
// that window's theme from then on.
template <typename Widget> void followTheme(Widget *widget, const QEvent *event, void (Widget::*apply)())
{
    if (event->type() != QEvent::Show && event->type() != QEvent::ParentChange)
        return;
    if (const ThemeController *theme = ThemeController::of(widget))
        QObject::connect(theme, &ThemeController::palChanged, widget, apply, Qt::UniqueConnection);
    (widget->*apply)();
}
