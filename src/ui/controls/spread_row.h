#pragma once

#include <QList>

class QWidget;

// A row of widgets `spacing` apart: `start` from the left, a flexible gap, then
// `end` against the right edge.
QWidget *spreadRow(const QList<QWidget *> &start, const QList<QWidget *> &end = {}, int spacing = 0);
