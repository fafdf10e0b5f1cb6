#pragma once

#include "ui/controls/ink_button.h"
#include "ui/theme/icons.h"

#include <optional>

// A compact chip: an icon box, then the label. The parent decides whether it is
// selected; a chip that is not enabled stands for one without an action and is
// drawn without fill.
class ChipButton : public InkButton {
    Q_OBJECT
public:
    static constexpr int chipHeight = 26;

    explicit ChipButton(const QString &label, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setSelected(bool selected);
    void setGlyph(std::optional<Icon> icon);
    void setSmall(bool small);
    bool isSelected() const { return selected_; }
    QString label() const { return label_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    int iconBox() const { return small_ ? 11 : 12; }

    QString label_;
    bool selected_ = false;
    bool small_ = false;
    std::optional<Icon> glyph_;
};
