#include "ui/controls/app_button.h"

#include "ui/theme/theme_controller.h"

namespace {

constexpr int glyphSize = 14;

const char16_t *lookName(AppButton::Look look)
{
    switch (look) {
    case AppButton::Look::filled: return u"filled";
    case AppButton::Look::outlined: return u"outlined";
    case AppButton::Look::text: return u"text";
    }
    return u"";
}

} // namespace

AppButton::AppButton(Look look, const QString &label, std::optional<Icon> icon, QWidget *parent)
    : QPushButton(label, parent), look_(look), glyph_(icon)
{
    // The application's style sheet draws each look by this property.
    setProperty("variant", QString::fromUtf16(lookName(look)));
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    if (glyph_)
        setIconSize(QSize(glyphSize, glyphSize));
}

void AppButton::setGlyph(Icon icon)
{
    if (glyph_ == icon)
        return;
    glyph_ = icon;
    setIconSize(QSize(glyphSize, glyphSize));
    applyIconTone();
}

bool AppButton::event(QEvent *event)
{
    if (glyph_)
        followTheme(this, event, &AppButton::applyIconTone);
    return QPushButton::event(event);
}

void AppButton::applyIconTone()
{
    const Pal pal = Pal::of(this);
    const QColor tone = look_ == Look::filled ? pal.onAccent : look_ == Look::text ? pal.accent : pal.text;
    setIcon(glyphIcon(*glyph_, glyphSize, tone));
}
