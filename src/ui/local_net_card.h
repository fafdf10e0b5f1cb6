#pragma once

#include <QHash>
#include <QWidget>

class AppState;
class MiniButton;
class Panel;
class ToneLabel;

// This machine's local address, its other addresses, the default gateway and,
// on request, the public address, at the top of the network channel tabs.
class LocalNetCard : public QWidget {
    Q_OBJECT
public:
    explicit LocalNetCard(AppState &state, QWidget *parent = nullptr);

    // The shown value of a row, by its label ("本机 IP", "其它网卡", "网关", "公网 IP").
    QString valueOf(const QString &row) const;
    bool showsRow(const QString &row) const;
    MiniButton *refreshButton() const { return refresh_; }
    MiniButton *copyButton() const { return copy_; }
    MiniButton *publicButton() const { return public_; }
    QString localNote() const;

private:
    struct Row {
        QWidget *holder = nullptr;
        ToneLabel *value = nullptr;
    };
    Row addRow(const QString &label, ToneLabel *note = nullptr, QWidget *button = nullptr);
    void refresh();
    void copyLocalAddress();

    AppState &state_;
    Panel *rows_;
    MiniButton *refresh_;
    MiniButton *copy_;
    MiniButton *public_;
    ToneLabel *note_;
    QHash<QString, Row> byLabel_;
};
