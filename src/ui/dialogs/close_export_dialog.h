#pragma once

#include "ui/dialogs/app_dialog.h"

// Asked when the window is to close while the log is still being exported:
// wait for the file to be written, or cancel the export; either way the window
// closes once the export has ended. Dismissing it keeps the window open.
class CloseExportDialog : public AppDialog {
    Q_OBJECT
public:
    explicit CloseExportDialog(QWidget *parent);

Q_SIGNALS:
    void waitChosen();
    void cancelChosen();
};
