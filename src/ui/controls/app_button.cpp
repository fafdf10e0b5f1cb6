#include "ui/controls/app_button.h"

#include "ui/controls/painting.h"
#include "ui/theme/theme_controller.h"

#include <QPainter>

namespace {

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
        setIconSize(QSize(defaultGlyphSize, defaultGlyphSize));
}

void AppButton::setGlyph(Icon icon, int size)
{
    glyph_ = icon;
    setIconSize(QSize(size, size));
    applyIconTone();
}

bool AppButton::event(QEvent *event)
{
    if (glyph_)
        followTheme(this, event, &AppButton::applyIconTone);
    return QPushButton::event(event);
}

void AppButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!hasKeyboardFocus(*this))
        return;
    QPainter painter(this);
    const Pal pal = Pal::of(this);
    paintFocusRing(painter, rect(), look_ == Look::filled ? pal.onAccent : pal.accent, 3);
}

void AppButton::applyIconTone()
{
    const Pal pal = Pal::of(this);
    const QColor tone = look_ == Look::filled ? pal.onAccent : look_ == Look::text ? pal.accent : pal.text;
    setIcon(glyphIcon(*glyph_, iconSize().width(), tone));
}
