#include "ui/controls/section_title.h"

#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int barWidth = 2;
constexpr int barHeight = 11;
constexpr int barGap = 6;
constexpr int spaceBelow = 4;

} // namespace

SectionTitle::SectionTitle(const QString &title, QWidget *trailing, bool compact, QWidget *parent)
    : QWidget(parent), spaceAbove_(compact ? 4 : 10)
{
    setFixedHeight(spaceAbove_ + rowHeight + spaceBelow);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(barWidth + barGap, spaceAbove_, 0, spaceBelow);
    row->setSpacing(0);
    auto *label = new ToneLabel(title, &Pal::text, uiFont(11.5, QFont::Normal, 0.2));
    label->setElided(true);
    row->addWidget(label, 1);
    if (trailing)
        row->addWidget(trailing);
}

void SectionTitle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, spaceAbove_ + (rowHeight - barHeight) / 2.0, barWidth, barHeight),
                     Pal::of(this).accent);
}
