#pragma once

#include "ui/dialogs/app_dialog.h"

class AppState;

// The product, its maker, what it is built with, where it is meant to run and
// where its configuration lives.
class AboutDialog : public AppDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 440;

    AboutDialog(const AppState &state, QWidget *parent = nullptr);

    // The technology chips, in the order shown.
    static QStringList technologies();
};

// Opens the about box over `parent`'s window.
void showAboutDialogCustom(QWidget *parent, const AppState &state);
