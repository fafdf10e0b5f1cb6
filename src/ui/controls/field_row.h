#pragma once

#include <QWidget>

// A label in a column at least `labelWidth` wide (wider where a translation
// needs it, for the whole column), then the field taking the rest of the row.
class FieldRow : public QWidget {
    Q_OBJECT
public:
    FieldRow(const QString &label, QWidget *field, int labelWidth = 60, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};
