#pragma once

#include "model/enums.h"
#include "ui/controls/ink_button.h"

// One channel kind in the top bar's strip: its icon and label, filled with the
// accent colour while it is the session's channel.
class ChannelTab : public InkButton {
    Q_OBJECT
public:
    static constexpr int tabHeight = 26;

    ChannelTab(ChannelKind kind, int width, QWidget *parent = nullptr);

    ChannelKind kind() const { return kind_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    // One width for all tabs: the widest label's need, with room for the icon and
    // some air.
    static int tabWidth();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChannelKind kind_;
    bool selected_ = false;
};
