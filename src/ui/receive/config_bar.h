#pragma once

#include "ui/controls/surface.h"

class AppInput;
class AppState;
class ChipButton;
class IconAction;
class MiniDropdown;
class NumBox;

// The receive options in one row above the log: view mode, framing, clearing,
// the checksum verdict and the frame marker. Every control writes its session
// field and touches the session; refresh() shows the session's values.
class ConfigBar : public Surface {
    Q_OBJECT
public:
    static constexpr int barHeight = 34;

    explicit ConfigBar(AppState &state, QWidget *parent = nullptr);

    void refresh();

    ChipButton *clearOnReceiveChip() const { return clearOnReceive_; }
    ChipButton *hexChip() const { return hex_; }
    ChipButton *mixedChip() const { return mixed_; }
    ChipButton *timestampChip() const { return timestamp_; }
    MiniDropdown *encodingDropdown() const { return encoding_; }
    MiniDropdown *framingDropdown() const { return framing_; }
    IconAction *framingSettingsAction() const { return framingSettings_; }
    ChipButton *delayedClearChip() const { return delayedClear_; }
    NumBox *delayedClearBox() const { return delayedClearMs_; }
    MiniDropdown *crcDropdown() const { return crc_; }
    ChipButton *crcSwapChip() const { return crcSwap_; }
    AppInput *markerInput() const { return marker_; }
    ChipButton *plotChip() const { return plot_; }

private:
    // A chip that inverts `field`; turning it on turns `exclusive` off.
    ChipButton *chip(const QString &label, const QString &toolTip, bool *field,
                     bool *exclusive = nullptr);

    AppState &state_;
    ChipButton *clearOnReceive_;
    ChipButton *hex_;
    ChipButton *mixed_;
    ChipButton *timestamp_;
    MiniDropdown *encoding_;
    MiniDropdown *framing_;
    IconAction *framingSettings_;
    ChipButton *delayedClear_;
    NumBox *delayedClearMs_;
    MiniDropdown *crc_;
    ChipButton *crcSwap_;
    AppInput *marker_;
    ChipButton *plot_;
};
