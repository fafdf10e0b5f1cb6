#include "ui/tabs/port_item.h"

#include "ui/controls/painting.h"
#include "ui/theme/text_styles.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double chipPadding = 5;
constexpr double chipHeight = 16;
constexpr double chipRadius = 2;

QFont chipFont()
{
    return uiFont(10.5);
}

QFont itemFont()
{
    return monoSmall().font;
}

} // namespace

namespace PortItem {

PalRole chipTone(PortSource source)
{
    switch (source) {
    case PortSource::system: return &Pal::info;
    case PortSource::usb: return &Pal::tx;
    case PortSource::root: return &Pal::warn;
    }
    return &Pal::info;
}

QString text(const QString &name, const QString &displayName)
{
    return name + QStringLiteral(" · ") + displayName;
}

double chipWidth(PortSource source)
{
    return std::ceil(QFontMetricsF(chipFont()).horizontalAdvance(label(source)) + 2 * chipPadding);
}

void paint(QPainter &painter, const QRectF &box, PortSource source, const QString &name, const QString &displayName,
           const Pal &pal)
{
    painter.save();
    const QColor tone = pal.*chipTone(source);
    const QRectF chip(box.left(), box.center().y() - chipHeight / 2, chipWidth(source), chipHeight);
    paintBox(painter, chip, withAlpha(tone, 0.14), withAlpha(tone, 0.45), chipRadius);
    painter.setFont(chipFont());
    painter.setPen(tone);
    painter.drawText(chip, Qt::AlignCenter | Qt::TextSingleLine, label(source));

    const QRectF textBox(chip.right() + chipGap, box.top(), box.right() - chip.right() - chipGap, box.height());
    painter.setFont(itemFont());
    painter.setPen(pal.text);
    const QString shown = QFontMetricsF(itemFont()).elidedText(text(name, displayName), Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

} // namespace PortItem
