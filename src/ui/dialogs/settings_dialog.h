#pragma once

#include "config/settings.h"
#include "ui/dialogs/app_dialog.h"

class AppInput;
class AppState;
class ChipButton;
class MiniDropdown;
class MiniSwitch;
class QSlider;
class ToneLabel;

// The application-wide settings, applied as they are changed (there is nothing
// to cancel), and the configuration file: its path, saving now, the defaults
// (after a confirmation).
class SettingsDialog : public AppDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 560;
    static constexpr int maxHeight = 680;
    static constexpr int maxLinesStep = 5000;
    static constexpr int maxLinesMin = Settings::App::minMaxLines;
    static constexpr int maxLinesMax = 100000;

    SettingsDialog(AppState &state, QWidget *parent = nullptr);

    // The log length a slider position stands for: the nearest multiple of the
    // step, halves rounded up.
    static int maxLinesAt(int sliderPosition);

private:
    QWidget *body();
    QWidget *footer();
    void refresh();
    void showSliderValue();
    void confirmRestore();
    void pickLogDir();

    AppState &state_;
    ChipButton *darkChip_;
    ChipButton *lightChip_;
    MiniSwitch *autoSave_;
    MiniSwitch *sourcePrefix_;
    MiniDropdown *language_;
    ToneLabel *maxLines_;
    QSlider *slider_;
    MiniSwitch *logToFile_;
    AppInput *logDir_;
    ToneLabel *configPath_;
    ToneLabel *saveStatus_;
};

// Opens the settings over `parent`'s window.
void showSettingsDialog(QWidget *parent, AppState &state);
