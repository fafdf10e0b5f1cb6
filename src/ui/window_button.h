#pragma once

#include "ui/theme/icons.h"

#include <QAbstractButton>
#include <QTimer>
#include <QVariantAnimation>

// A caption button of the window (minimise, close). The background fades in on
// hover; the close button turns red.
class WindowButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize buttonSize{42, 40};
    static constexpr int hoverMs = 90;
    static constexpr int toolTipDelayMs = 600;
    static constexpr QRgb dangerHover = 0xFFC42B1C;

    WindowButton(Icon icon, const QString &toolTip, bool danger, QWidget *parent = nullptr);

    bool isHovered() const { return hovered_; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovered(bool hovered);

    Icon glyph_;
    bool danger_;
    bool hovered_ = false;
    QVariantAnimation fade_;
    QTimer toolTipDelay_;
};
