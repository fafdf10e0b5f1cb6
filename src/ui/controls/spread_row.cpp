#include "ui/controls/spread_row.h"

#include <QHBoxLayout>
#include <QWidget>

QWidget *spreadRow(const QList<QWidget *> &start, const QList<QWidget *> &end, int spacing)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (QWidget *widget : start)
        row->addWidget(widget);
    row->addStretch(1);
    for (QWidget *widget : end)
        row->addWidget(widget);
    return holder;
}
