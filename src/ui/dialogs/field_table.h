#pragma once

#include "model/frame_definition.h"

#include <QWidget>

#include <variant>

class AppInput;
class MiniDropdown;
class QGridLayout;

// The fields of a frame definition as an editable table: one row per field
// (name, offset, type, byte order, bits, scale, offset, unit) and a button to
// add one. Numbers are read as typed; what does not read says which field.
class FieldTable : public QWidget {
    Q_OBJECT
public:
    explicit FieldTable(QWidget *parent = nullptr);

    void setFields(const QList<FieldDefinition> &fields);
    // The fields as typed, or why one of them does not read.
    std::variant<QList<FieldDefinition>, QString> fields() const;
    int rowCount() const { return int(rows_.size()); }
    void addRow(const FieldDefinition &field = {});

Q_SIGNALS:
    void edited();

private:
    struct Row {
        AppInput *name;
        AppInput *offset;
        MiniDropdown *type;
        MiniDropdown *order;
        AppInput *bits; // "first:count", empty for the whole value
        AppInput *scale;
        AppInput *valueOffset;
        AppInput *unit;
        QWidget *remove;
    };
    void removeRow(QWidget *removeButton);
    void relayOut();

    QGridLayout *grid_;
    QList<Row> rows_;
};
