#pragma once

#include <QWidget>

// A label in a box of fixed width, then the field taking the rest of the row.
class FieldRow : public QWidget {
    Q_OBJECT
public:
    FieldRow(const QString &label, QWidget *field, int labelWidth = 60, QWidget *parent = nullptr);
};
