#pragma once

#include <QWidget>

class AppInput;
class AppState;
class KeyVal;
class LocalNetCard;
class MiniSwitch;
class NumBox;

// The UDP channel's tab: the local network card, the local port and source
// prefix, the target, broadcast and multicast, and the status.
class UdpTab : public QWidget {
    Q_OBJECT
public:
    explicit UdpTab(AppState &state, QWidget *parent = nullptr);

    LocalNetCard *netCard() const { return netCard_; }
    AppInput *localPortInput() const { return localPort_; }
    MiniSwitch *prefixSwitch() const { return prefix_; }
    AppInput *hostInput() const { return host_; }
    NumBox *portBox() const { return port_; }
    MiniSwitch *broadcastSwitch() const { return broadcast_; }
    MiniSwitch *multicastSwitch() const { return multicast_; }
    AppInput *groupInput() const { return group_; }
    bool showsGroupRow() const;
    KeyVal *statusRow(const QString &key) const;

private:
    void refresh();

    AppState &state_;
    LocalNetCard *netCard_;
    AppInput *localPort_;
    MiniSwitch *prefix_;
    AppInput *host_;
    NumBox *port_;
    MiniSwitch *broadcast_;
    MiniSwitch *multicast_;
    AppInput *group_;
    QWidget *groupRow_;
    KeyVal *localStatus_;
    KeyVal *targetStatus_;
    KeyVal *connection_;
};
