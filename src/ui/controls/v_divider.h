#pragma once

#include <QWidget>

// A vertical `divider` line 1 wide with 3 of space on each side.
class VDivider : public QWidget {
    Q_OBJECT
public:
    explicit VDivider(int height, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
