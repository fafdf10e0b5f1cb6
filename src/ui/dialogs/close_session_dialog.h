#pragma once

#include "ui/dialogs/app_dialog.h"

// Asked before a session whose channel is open (or whose log is being
// exported) goes: closing it closes its channel. Dismissing it keeps the session.
class CloseSessionDialog : public AppDialog {
    Q_OBJECT
public:
    CloseSessionDialog(QWidget *parent, const QString &sessionName);

Q_SIGNALS:
    void closeChosen();
};
