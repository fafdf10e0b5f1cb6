#pragma once

#include <QWidget>

class AppInput;
class AppState;
class ChipButton;
class ClientList;
class IconAction;
class LocalNetCard;
class MiniDropdown;
class MiniSwitch;
class NumBox;
class Panel;
class ToneLabel;

// The TCP server channel's tab: the local network card, where to listen, the
// connected clients, the send target and the source-prefix chip.
class TcpServerTab : public QWidget {
    Q_OBJECT
public:
    explicit TcpServerTab(AppState &state, QWidget *parent = nullptr);

    LocalNetCard *netCard() const { return netCard_; }
    AppInput *bindInput() const { return bind_; }
    NumBox *portBox() const { return port_; }
    MiniSwitch *autoAcceptSwitch() const { return autoAccept_; }
    MiniDropdown *targetBox() const { return target_; }
    ChipButton *prefixChip() const { return prefix_; }
    QString countText() const;
    // Forgets the rows of clients that left.
    IconAction *clearDepartedAction() const { return clearDeparted_; }
    // The shown client rows, connected ones oldest first, then those that left
    // newest first: peer, then the line below it.
    QList<QStringList> clientRows() const;
    ClientList *clientList() const { return clientList_; }

private:
    void refresh();
    // `departed`: the chosen client when it is no longer connected, else empty.
    void updateTargets(const QStringList &peers, const QString &departed);

    AppState &state_;
    LocalNetCard *netCard_;
    AppInput *bind_;
    NumBox *port_;
    MiniSwitch *autoAccept_;
    ToneLabel *count_;
    IconAction *clearDeparted_;
    Panel *clients_;
    ClientList *clientList_;
    MiniDropdown *target_;
    QStringList targetPeers_;
    QString departedTarget_;
    ChipButton *prefix_;
};
