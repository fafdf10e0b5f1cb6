#include "ui/channel_tab.h"

#include "ui/controls/painting.h"
#include "ui/theme/icons.h"
#include "ui/theme/pal.h"
#include "ui/theme/text_styles.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double glyphSize = 12;
constexpr double iconGap = 4;
constexpr double radius = 3;

QFont labelFont()
{
    return uiFont(11);
}

} // namespace

ChannelTab::ChannelTab(ChannelKind kind, int width, QWidget *parent) : InkButton(parent), kind_(kind)
{
    setFixedSize(width, tabHeight);
}

void ChannelTab::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

int ChannelTab::tabWidth()
{
    const QFontMetricsF metrics(labelFont());
    double widest = 0;
    for (std::size_t i = 0; i < enumCount<ChannelKind>(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(label(static_cast<ChannelKind>(i))) + 32);
    return static_cast<int>(std::ceil(widest * 1.2));
}

void ChannelTab::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    paintBox(painter, rect(), selected_ ? pal.accent : pal.input, selected_ ? pal.accent : pal.border, radius);
    paintInk(painter, rect(), radius);

    const QString text = label(kind_);
    painter.setFont(labelFont());
    const double textWidth = painter.fontMetrics().horizontalAdvance(text);
    const double left = (width() - glyphSize - iconGap - textWidth) / 2;
    paintIcon(painter, QRectF(left, (height() - glyphSize) / 2, glyphSize, glyphSize), channelIcon(kind_), glyphSize,
              selected_ ? pal.onAccent : pal.textDim);
    painter.setPen(selected_ ? pal.onAccent : pal.text);
    painter.drawText(QRectF(left + glyphSize + iconGap, 0, textWidth + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}
