#pragma once

#include "ui/controls/ink_button.h"
#include "ui/theme/icons.h"

// A small outlined button of a fixed height: an icon, then a short label
// (the local network card's "刷新", "复制", "获取").
class MiniButton : public InkButton {
    Q_OBJECT
public:
    MiniButton(Icon icon, const QString &label, int height, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return label_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    double iconSize() const;

    Icon icon_;
    QString label_;
};
