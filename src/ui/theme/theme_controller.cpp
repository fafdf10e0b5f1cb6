/*
 * Keeps one current palette and hands each change of it to the whole application. A theme revision
 * in a followed session leads to switchTo, which starts the fade; each step blends from_ with the
 * target palette and passes the result to apply, which restyles the stock widgets and then signals
 * palChanged. Widgets find their controller through a dynamic property on the themed root.
 */
#include "ui/theme/theme_controller.h"

#include "session/app_state.h"
#include "ui/theme/app_style.h"
#include "ui/theme/text_styles.h"

#include <QApplication>
#include <QWidget>

namespace {

const char *const themeProperty = "quorvixTheme";

} // namespace

ThemeController::ThemeController(AppState &state, QWidget *root)
    : QObject(root), root_(root), dark_(state.settings.app.dark), pal_(Pal::forTheme(state.settings.app.dark))
{
    root->setProperty(themeProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    if (!qobject_cast<AppStyle *>(QApplication::style()))
        QApplication::setStyle(new AppStyle);
    QApplication::setFont(appFont());

    fade_.setDuration(switchMs);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &t) {
        apply(from_.lerp(Pal::forTheme(dark_), t.toDouble()));
    });
    follow(state);
    apply(pal_);
}

void ThemeController::follow(AppState &state)
{
    // Only the theme counter restyles the window; other session changes leave it alone.
    connect(&state, &AppState::themeRevisionChanged, this, [this, &state] { switchTo(state.settings.app.dark); });
}

const ThemeController *ThemeController::of(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QVariant theme = widget->property(themeProperty);
        if (theme.isValid())
            return qobject_cast<const ThemeController *>(theme.value<QObject *>());
    }
    return nullptr;
}

void ThemeController::switchTo(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    // The fade starts from the colours now shown, not from the old theme's palette, so a switch in
    // mid-fade doesn't jump.
    from_ = pal_;
    fade_.stop();
    fade_.start();
}

void ThemeController::apply(const Pal &pal)
{
    // Stored first, so that a palChanged slot reading Pal::of gets the new colours.
    pal_ = pal;
    QApplication::setPalette(qtPalette(pal));
    qApp->setStyleSheet(appStyleSheet(pal));
    root_->update();
    Q_EMIT palChanged();
}

// Defined beside the controller that holds the palettes, so that the colours
// themselves know nothing of who switches them.
Pal Pal::of(const QWidget *widget)
{
    const ThemeController *theme = ThemeController::of(widget);
    return theme ? theme->pal() : dark();
}
