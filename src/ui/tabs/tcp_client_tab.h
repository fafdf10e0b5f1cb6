#pragma once

#include <QWidget>

class AppInput;
class AppState;
class KeyVal;
class LocalNetCard;
class MiniSwitch;
class NumBox;
class QLineEdit;

// The TCP client channel's tab: the local network card, the target, the
// heartbeat and the connection's status.
class TcpClientTab : public QWidget {
    Q_OBJECT
public:
    explicit TcpClientTab(AppState &state, QWidget *parent = nullptr);

    LocalNetCard *netCard() const { return netCard_; }
    AppInput *hostInput() const { return host_; }
    NumBox *portBox() const { return port_; }
    QLineEdit *localBindField() const { return localBind_; }
    NumBox *timeoutBox() const { return timeout_; }
    MiniSwitch *heartbeatSwitch() const { return heartbeat_; }
    NumBox *heartbeatBox() const { return heartbeatMs_; }
    bool showsHeartbeatInterval() const;
    KeyVal *statusRow(const QString &key) const;

private:
    void refresh();

    AppState &state_;
    LocalNetCard *netCard_;
    AppInput *host_;
    NumBox *port_;
    QLineEdit *localBind_;
    NumBox *timeout_;
    MiniSwitch *heartbeat_;
    MiniSwitch *reconnect_;
    NumBox *heartbeatMs_;
    QWidget *intervalRow_;
    KeyVal *status_;
    KeyVal *remote_;
    KeyVal *traffic_;
};
