#include "ui/send/file_progress_bar.h"

#include "ui/controls/painting.h"
#include "ui/theme/pal.h"
#include "ui/theme/text_styles.h"

#include <QPainter>

namespace {

constexpr double radius = 3;

} // namespace

FileProgressBar::FileProgressBar(QWidget *parent) : QWidget(parent)
{
    setFont(monoSmall().font);
}

void FileProgressBar::setProgress(qint64 done, qint64 total)
{
    if (done == done_ && total == total_)
        return;
    const int before = percent();
    done_ = done;
    total_ = total;
    if (percent() != before)
        update();
}

int FileProgressBar::percent() const
{
    if (total_ <= 0)
        return 100;
    return static_cast<int>(done_ * 100 / total_);
}

void FileProgressBar::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    paintBox(painter, rect(), pal.input, pal.border, radius);
    QRectF filled = QRectF(rect()).adjusted(1, 1, -1, -1);
    filled.setWidth(filled.width() * percent() / 100.0);
    if (!filled.isEmpty())
        paintBox(painter, filled, withAlpha(pal.accent, 0.55), Qt::transparent, radius - 1);
    painter.setPen(pal.text);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, QString::number(percent()) + u'%');
}
