#pragma once

#include <QWidget>

// A box tinted with the accent and outlined in it, for something running in
// the background (a loop, a sequence) that stays in sight.
class TintedRow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
