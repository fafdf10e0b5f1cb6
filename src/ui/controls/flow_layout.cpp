#include "ui/controls/flow_layout.h"

#include "ui/controls/v_divider.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    qDeleteAll(items_);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    items_.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size.grownBy(margins);
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const auto isDivider = [](const QLayoutItem *item) { return qobject_cast<VDivider *>(item->widget()) != nullptr; };
    const auto fits = [&area](int x, const QLayoutItem *item) {
        return x == area.x() || x + item->sizeHint().width() <= area.right() + 1;
    };

    // First the lines: which items each holds and how high it is.
    struct Line {
        QList<QLayoutItem *> items;
        int height = 0;
    };
    QList<Line> lines(1);
    QList<QLayoutItem *> dropped;
    int x = area.x();
    const auto shown = [this](qsizetype from) {
        for (qsizetype i = from; i < items_.size(); ++i) {
            if (!items_.at(i)->isEmpty())
                return items_.at(i);
        }
        return static_cast<QLayoutItem *>(nullptr);
    };
    for (qsizetype i = 0; i < items_.size(); ++i) {
        QLayoutItem *item = items_.at(i);
        if (item->isEmpty())
            continue;
        if (isDivider(item)) {
            // A divider separates groups on one line; at a line's start or end
            // it would separate nothing, so it is left out there.
            const QLayoutItem *next = shown(i + 1);
            const int after = x + item->sizeHint().width() + spacing();
            if (x == area.x() || !fits(x, item) || !next || !fits(after, next)) {
                dropped << item;
                continue;
            }
        } else if (!fits(x, item)) {
            lines.append(Line{});
            x = area.x();
        }
        lines.last().items << item;
        lines.last().height = std::max(lines.last().height, item->sizeHint().height());
        x += item->sizeHint().width() + spacing();
    }

    int y = area.y();
    for (const Line &line : std::as_const(lines)) {
        x = area.x();
        for (QLayoutItem *item : line.items) {
            const QSize size = item->sizeHint();
            // Items of different heights share the line's middle.
            if (place)
                item->setGeometry(QRect(QPoint(x, y + (line.height - size.height()) / 2), size));
            x += size.width() + spacing();
        }
        y += line.height + spacing();
    }
    if (place) {
        for (QLayoutItem *item : std::as_const(dropped))
            item->setGeometry(QRect(area.topLeft(), QSize(0, 0)));
    }
    const int used = lines.last().items.isEmpty() && lines.size() == 1 ? 0 : y - spacing() - area.y();
    return used + contentsMargins().top() + contentsMargins().bottom();
}
