#pragma once

#include "ui/controls/field_box.h"

class ToneLabel;

// Integer entry. Only digits can be typed or pasted; every change (and Enter)
// reports the number clamped to [minimum, maximum]. The text follows the value
// the parent sets, except while it already reads that value.
class NumBox : public FieldBox {
    Q_OBJECT
public:
    NumBox(int value, int minimum, int maximum, QWidget *parent = nullptr);

    void setValue(int value);
    void setSuffix(const QString &suffix);

Q_SIGNALS:
    void changed(int value);

private:
    void commit();

    int value_;
    int minimum_;
    int maximum_;
    ToneLabel *suffix_ = nullptr;
};
