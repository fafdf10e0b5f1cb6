#pragma once

#include "ui/theme/pal.h"

#include <QLabel>

// A label whose text colour is a palette role, so it follows the theme as it
// fades; optionally kept to one line and cut with an ellipsis.
class ToneLabel : public QLabel {
    Q_OBJECT
public:
    ToneLabel(const QString &text, PalRole tone, const QFont &font, QWidget *parent = nullptr);

    void setTone(PalRole tone);
    PalRole tone() const { return tone_; }
    void setElided(bool elided);
    bool isElided() const { return elided_; }

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTone();

    PalRole tone_;
    bool elided_ = false;
};
