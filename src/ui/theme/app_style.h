#pragma once

#include "ui/theme/pal.h"

#include <QPalette>
#include <QProxyStyle>
#include <QString>

// How a palette reaches the stock Qt widgets: the QPalette roles they paint with
// and a style sheet for their shapes (radii, paddings, sizes) and the colours no
// QPalette role carries.
QPalette qtPalette(const Pal &pal);
QString appStyleSheet(const Pal &pal);

// Fusion with the few behaviours a style sheet cannot set.
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int toolTipDelayMs = 500;

    AppStyle();
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
