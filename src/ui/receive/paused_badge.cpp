/*
 * Draws a small box in the warning colour with a pause icon and a translated caption. sizeHint()
 * and paintEvent() work from the same font, text, insets and icon measures, so a change to the
 * layout in one has to be made in the other.
 */
#include "ui/receive/paused_badge.h"

#include "ui/controls/painting.h"
#include "ui/theme/icons.h"
#include "ui/theme/pal.h"
#include "ui/theme/text_styles.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

namespace {

QString badgeText()
{
    return QCoreApplication::translate("PausedBadge", "已暂停刷新");
}
constexpr double iconSize = 11;
constexpr double iconGap = 4;
constexpr QMarginsF inset(8, 4, 8, 4);

QFont badgeFont()
{
    return uiFont(11);
}

} // namespace

PausedBadge::PausedBadge(QWidget *parent) : QWidget(parent)
{
    // Clicks and wheel steps over the badge go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
}

QSize PausedBadge::sizeHint() const
{
    const QFontMetricsF metrics(badgeFont());
    const double width = inset.left() + iconSize + iconGap + metrics.horizontalAdvance(badgeText()) + inset.right();
    const double height = inset.top() + std::max(iconSize, metrics.height()) + inset.bottom();
    // toSize() rounds to the nearest pixel, so 90.4 would become 90 and cut the text; the extra
    // pixel makes it 91.
    return QSizeF(width, height).toSize() + QSize(1, 1);
}

void PausedBadge::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, rect(), withAlpha(pal.warn, 0.18), withAlpha(pal.warn, 0.5), 5);
    const QRectF content = QRectF(rect()).marginsRemoved(inset);
    paintIcon(painter, QRectF(content.left(), content.top(), iconSize, content.height()), Icon::pause, iconSize,
              pal.warn);
    painter.setFont(badgeFont());
    painter.setPen(pal.warn);
    painter.drawText(content.adjusted(iconSize + iconGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, badgeText());
}
