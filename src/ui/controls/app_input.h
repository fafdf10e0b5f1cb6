#pragma once

#include "ui/controls/field_box.h"

// Single-line text entry. Every edit reports the whole text; a value the parent
// sets replaces the text only when it is neither what is typed nor the value it
// set before, so the echo of the user's own typing never disturbs it.
class AppInput : public FieldBox {
    Q_OBJECT
public:
    explicit AppInput(const QString &value, QWidget *parent = nullptr);

    void setValue(const QString &value);
    // Shows `value` whatever is typed: the field now edits another record.
    void showRecord(const QString &value);
    void setHint(const QString &hint);
    void setMonospace(bool monospace);
    QString text() const;

Q_SIGNALS:
    void changed(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString value_;
    QString hint_;
};
