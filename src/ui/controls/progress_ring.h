#pragma once

#include "ui/theme/pal.h"

#include <QVariantAnimation>
#include <QWidget>

// A small spinning arc that says "working"; it turns only while shown.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int turnMs = 1000;

    ProgressRing(int side, double stroke, PalRole tone = &Pal::accent, QWidget *parent = nullptr);

    bool isTurning() const { return turn_.state() == QAbstractAnimation::Running; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double stroke_;
    PalRole tone_;
    QVariantAnimation turn_;
};
