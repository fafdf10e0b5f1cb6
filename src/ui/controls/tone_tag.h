#pragma once

#include "ui/theme/pal.h"

#include <QWidget>

// A small tag: short monospace text in a palette colour on a box tinted with
// it (fill at 14 %, outline at 45 %, corner radius 2).
class ToneTag : public QWidget {
    Q_OBJECT
public:
    ToneTag(const QString &text, PalRole tone, QWidget *parent = nullptr);

    void setText(const QString &text);
    void setTone(PalRole tone);
    // Text wider than `width` is cut there with an ellipsis and shown whole
    // in the tooltip.
    void setMostTextWidth(int width);
    QString text() const { return text_; }
    PalRole tone() const { return tone_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString shownText() const;

    QString text_;
    PalRole tone_;
    int mostTextWidth_ = QWIDGETSIZE_MAX;
};
