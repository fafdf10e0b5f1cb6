#include "ui/theme/text_styles.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace {

// Qt sizes fonts in points at 96 logical dots per inch, whatever the screen's
// scale factor.
constexpr double pointsPerPixel = 72.0 / 96.0;

QString installedOr(const QString &wanted, const QString &fallback)
{
    // exactMatch() stays false for these families even when they resolve, so
    // compare the family the font actually resolved to.
    return QFontInfo(QFont(wanted)).family() == wanted ? wanted : fallback;
}

TextStyle monoStyle(double pixelSize, double letterSpacing, double lineHeight)
{
    QFont font = uiFont(pixelSize, QFont::Normal, letterSpacing);
    font.setFamily(monoFamily());
    font.setStyleHint(QFont::Monospace);
    return {font, lineHeight};
}

} // namespace

QFont uiFont(double pixelSize, QFont::Weight weight, double letterSpacing)
{
    static const QString family =
        installedOr(QStringLiteral("Noto Sans CJK SC"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QFont font(family);
    font.setPointSizeF(pixelSize * pointsPerPixel);
    font.setWeight(weight);
    if (letterSpacing != 0.0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QString monoFamily()
{
    static const QString family = installedOr(QStringLiteral("Noto Sans Mono CJK SC"),
                                              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    return family;
}

QFont appFont()
{
    return uiFont(12.5);
}

double TextStyle::rowHeight() const
{
    return font.pointSizeF() / pointsPerPixel * lineHeight;
}

TextStyle TextStyle::sized(double pixelSize) const
{
    TextStyle copy = *this;
    copy.font.setPointSizeF(pixelSize * pointsPerPixel);
    return copy;
}

TextStyle monoSmall()
{
    return monoStyle(11, 0.15, 1.2);
}

TextStyle monoLog()
{
    return monoStyle(12, 0.1, 1.4);
}
