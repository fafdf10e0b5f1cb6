#pragma once

#include "ui/theme/pal.h"

#include <QWidget>

class ToneLabel;

// A key in a column (at least 70 wide unless set, wider where a translation
// needs it) and its value as selectable monospace text.
class KeyVal : public QWidget {
    Q_OBJECT
public:
    static constexpr int keyWidth = 70;

    KeyVal(const QString &key, const QString &value, PalRole valueTone = &Pal::textDim, QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setValueTone(PalRole tone);
    QString key() const;
    QString value() const;
    PalRole valueTone() const;
    void setKeyWidth(int width);

protected:
    void showEvent(QShowEvent *event) override;

private:
    ToneLabel *key_;
    ToneLabel *value_;
};
