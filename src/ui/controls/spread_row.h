#pragma once

#include <QList>

class QWidget;

// A row of widgets `spacing` apart: `start` from the left, a flexible gap, then
// `end` against the right edge.
QWidget *spreadRow(const QList<QWidget *> &start, const QList<QWidget *> &end = {}, int spacing = 0);

// A row of widgets `spacing` apart in which `filler`, one of them, takes the
// width the others leave.
QWidget *fillRow(const QList<QWidget *> &widgets, QWidget *filler, int spacing = 0);
