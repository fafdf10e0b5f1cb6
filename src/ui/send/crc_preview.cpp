#include "ui/send/crc_preview.h"

#include "ui/controls/painting.h"
#include "ui/theme/pal.h"
#include "ui/theme/text_styles.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr QMargins padding(7, 4, 7, 4);
constexpr double radius = 4;

} // namespace

CrcPreview::CrcPreview(QWidget *parent) : QAbstractButton(parent)
{
    setFont(monoSmall().font);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("点击打开校验计算器"));
}

QSize CrcPreview::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()), metrics.height()).grownBy(padding);
}

void CrcPreview::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    paintBox(painter, rect(), withAlpha(pal.accent, 0.10), withAlpha(pal.accent, 0.35), radius);
    painter.setPen(pal.accent);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
