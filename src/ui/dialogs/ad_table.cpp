#include "ui/dialogs/ad_table.h"

#include "ui/controls/painting.h"
#include "ui/controls/surface.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr QMargins cellMargins{8, 5, 8, 5};

// Lays the cells out across `row`: the first two at fixed widths, the last
// taking the rest.
// The first columns' widths: as designed, or as wide as a longer translation
// of their heads needs.
using ColumnWidths = std::array<int, 2>;

QWidget *tableRow(QWidget *row, const QList<ToneLabel *> &cells, const ColumnWidths &widths)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        ToneLabel *cell = cells.at(i);
        cell->setContentsMargins(cellMargins);
        cell->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (i < static_cast<qsizetype>(widths.size()) && i + 1 < cells.size())
            cell->setFixedWidth(widths.at(static_cast<std::size_t>(i)));
        layout->addWidget(cell, i + 1 == cells.size() ? 1 : 0);
    }
    return row;
}

ToneLabel *monoCell(const QString &text, PalRole tone = &Pal::text)
{
    auto *cell = new ToneLabel(text, tone, monoSmall().font);
    cell->setTextFormat(Qt::PlainText);
    cell->setWordWrap(true);
    cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return cell;
}

} // namespace

AdTable::AdTable(const QList<AdvReport::AdRow> &rows, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    // The outline is drawn inside the box, so the rows start past it.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    QList<ToneLabel *> heads;
    for (const QString &title : {tr("长度"), tr("AD 类型"), tr("数据")})
        heads << new ToneLabel(title, &Pal::textMuted, uiFont(11));
    ColumnWidths widths{AdTable::lengthWidth, AdTable::typeWidth};
    for (std::size_t i = 0; i < widths.size(); ++i) {
        heads.at(static_cast<qsizetype>(i))->setContentsMargins(cellMargins);
        widths.at(i) = std::max(widths.at(i), heads.at(static_cast<qsizetype>(i))->sizeHint().width());
    }
    column->addWidget(tableRow(new Surface(&Pal::input), heads, widths));

    if (rows.isEmpty()) {
        const QString empty = tr("这一段没有 AD 数据");
        column->addWidget(horizontalDivider());
        column->addWidget(tableRow(new QWidget, {monoCell(empty, &Pal::textMuted)}, widths));
        cells_ << QStringList{empty};
        return;
    }
    for (const AdvReport::AdRow &row : rows) {
        const QStringList texts{QString::number(row.lengthByte()), AdvReport::adTypeCell(row.type),
                                AdvReport::dataText(row)};
        column->addWidget(horizontalDivider());
        column->addWidget(
            tableRow(new QWidget, {monoCell(texts.at(0)), monoCell(texts.at(1)), monoCell(texts.at(2))}, widths));
        cells_ << texts;
    }
}

void AdTable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, rect(), Qt::transparent, Pal::of(this).divider, 3);
}
