#include "ui/controls/spread_row.h"

#include <QHBoxLayout>
#include <QWidget>

namespace {

QHBoxLayout *bareRow(QWidget *holder, int spacing)
{
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

QWidget *spreadRow(const QList<QWidget *> &start, const QList<QWidget *> &end, int spacing)
{
    auto *holder = new QWidget;
    QHBoxLayout *row = bareRow(holder, spacing);
    for (QWidget *widget : start)
        row->addWidget(widget);
    row->addStretch(1);
    for (QWidget *widget : end)
        row->addWidget(widget);
    return holder;
}

QWidget *fillRow(const QList<QWidget *> &widgets, QWidget *filler, int spacing)
{
    auto *holder = new QWidget;
    QHBoxLayout *row = bareRow(holder, spacing);
    for (QWidget *widget : widgets)
        row->addWidget(widget, widget == filler ? 1 : 0);
    return holder;
}
