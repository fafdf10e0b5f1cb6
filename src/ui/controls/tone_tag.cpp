#include "ui/controls/tone_tag.h"

#include "ui/controls/painting.h"
#include "ui/theme/text_styles.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double textSize = 10;
constexpr int sidePadding = 5;
constexpr int tagHeight = 16;
constexpr double fillAlpha = 0.14;
constexpr double outlineAlpha = 0.45;

} // namespace

ToneTag::ToneTag(const QString &text, PalRole tone, QWidget *parent) : QWidget(parent), text_(text), tone_(tone)
{
    setFont(monoSmall().sized(textSize).font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToneTag::setText(const QString &text)
{
    text_ = text;
    setToolTip(shownText() != text_ ? text_ : QString());
    updateGeometry();
    update();
}

void ToneTag::setMostTextWidth(int width)
{
    mostTextWidth_ = width;
    setText(text_);
}

QString ToneTag::shownText() const
{
    return fontMetrics().elidedText(text_, Qt::ElideRight, mostTextWidth_);
}

void ToneTag::setTone(PalRole tone)
{
    if (tone_ == tone)
        return;
    tone_ = tone;
    update();
}

QSize ToneTag::sizeHint() const
{
    const double textWidth = QFontMetricsF(font()).horizontalAdvance(shownText());
    return {static_cast<int>(std::ceil(textWidth)) + 2 * sidePadding, tagHeight};
}

void ToneTag::paintEvent(QPaintEvent *)
{
    const QColor tone = Pal::of(this).*tone_;
    QPainter painter(this);
    paintBox(painter, rect(), withAlpha(tone, fillAlpha), withAlpha(tone, outlineAlpha), 2);
    painter.setPen(tone);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shownText());
}
