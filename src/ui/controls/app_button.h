#pragma once

#include "ui/theme/icons.h"

#include <QPushButton>

#include <optional>

// A push button in one of the theme's three button looks; its icon takes the
// colour of the label and follows the theme.
class AppButton : public QPushButton {
    Q_OBJECT
public:
    enum class Look { filled, outlined, text };

    static constexpr int defaultGlyphSize = 14;

    AppButton(Look look, const QString &label, std::optional<Icon> icon = std::nullopt, QWidget *parent = nullptr);

    // Replaces the icon, drawn `size` logical pixels square.
    void setGlyph(Icon icon, int size = defaultGlyphSize);
    std::optional<Icon> glyph() const { return glyph_; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyIconTone();

    Look look_;
    std::optional<Icon> glyph_;
};
