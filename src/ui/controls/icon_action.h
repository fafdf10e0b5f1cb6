#pragma once

#include "ui/controls/ink_button.h"
#include "ui/theme/icons.h"
#include "ui/theme/pal.h"

// An icon in a clickable square, always with a tooltip; clicked() is the action.
class IconAction : public InkButton {
    Q_OBJECT
public:
    static constexpr int boxSize = 25;
    static constexpr int defaultIconSize = 15;

    IconAction(Icon icon, const QString &toolTip, PalRole tone = &Pal::textDim, QWidget *parent = nullptr);

    void setGlyph(Icon icon);
    void setTone(PalRole tone);
    Icon glyph() const { return glyph_; }
    PalRole tone() const { return tone_; }

    QSize sizeHint() const override { return {boxSize, boxSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon glyph_;
    PalRole tone_;
};
