#pragma once

#include "ui/dialogs/app_dialog.h"

class MiniDropdown;
class QVBoxLayout;
class SessionBridge;
class Workspace;

// Joins two sessions of the window by a bridge (both ways or one way), and
// lists the bridges running with what each way has forwarded, holds and let
// go; each can be stopped, which leaves both sessions open.
class BridgeDialog : public AppDialog {
    Q_OBJECT
public:
    BridgeDialog(Workspace &workspace, QWidget *parent);

    // "A → B  已转发 … · 排队 … · 丢弃 …" for one way of `bridge`.
    static QString wayText(const QString &from, const QString &to, qint64 forwarded, qint64 queued, qint64 dropped);

private:
    void fillChoices();
    void listBridges();
    void start();

    Workspace &workspace_;
    MiniDropdown *left_;
    MiniDropdown *right_;
    MiniDropdown *direction_;
    QVBoxLayout *list_;
};
