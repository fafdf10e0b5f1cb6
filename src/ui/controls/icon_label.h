#pragma once

#include "ui/theme/icons.h"
#include "ui/theme/pal.h"

#include <QWidget>

// An icon on its own, in a palette colour, centred in a box of the given size.
class IconLabel : public QWidget {
    Q_OBJECT
public:
    IconLabel(Icon icon, double iconSize, PalRole tone, QSize box, QWidget *parent = nullptr);

    void setIcon(Icon icon);
    void setTone(PalRole tone);
    Icon icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon icon_;
    double iconSize_;
    PalRole tone_;
};
