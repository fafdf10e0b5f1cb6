#pragma once

#include "ui/theme/pal.h"

#include <QWidget>

class QGraphicsDropShadowEffect;

// A filled circle; with glow, a soft halo of the same colour around it.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    StatusDot(PalRole tone, int diameter, bool glow = false, QWidget *parent = nullptr);

    void setTone(PalRole tone);
    void setGlow(bool glow);
    PalRole tone() const { return tone_; }
    bool glows() const { return glow_ != nullptr; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyGlowColour();

    PalRole tone_;
    QGraphicsDropShadowEffect *glow_ = nullptr;
};
