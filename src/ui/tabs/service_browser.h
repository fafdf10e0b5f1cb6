#pragma once

#include "model/records.h"
#include "ui/controls/panel.h"

#include <optional>

class CharAction;
class ExpandHeader;
class QAbstractButton;
class ToneLabel;
class ToneTag;

// One characteristic of a connected device: name, UUID, property tags, and the
// actions that lock it as the transmit or receive channel.
class CharTile : public QWidget {
    Q_OBJECT
public:
    explicit CharTile(const BleChar &characteristic, QWidget *parent = nullptr);

    const BleChar &characteristic() const { return char_; }
    // Marks it as the transmit and/or receive channel.
    void setRoles(bool transmit, bool receive);

    QAbstractButton *lockTxAction() const;
    QAbstractButton *lockRxAction() const;

Q_SIGNALS:
    void lockTxRequested(const BleChar &characteristic);
    void lockRxRequested(const BleChar &characteristic);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BleChar char_;
    bool transmit_ = false;
    bool receive_ = false;
    ToneTag *badge_;
    CharAction *lockTx_;
    CharAction *lockRx_;
};

// One service of a connected device in an expandable box: its name, short and
// full UUID, and, expanded, a CharTile per characteristic.
class ServiceBrowserTile : public Panel {
    Q_OBJECT
public:
    ServiceBrowserTile(const BleService &service, bool expanded, QWidget *parent = nullptr);

    const BleService &service() const { return service_; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    // A characteristic is the transmit (receive) channel when its uuid is that of `tx` (`rx`).
    void setChannels(const std::optional<BleChar> &tx, const std::optional<BleChar> &rx);
    QList<CharTile *> charTiles() const { return charTiles_; }

Q_SIGNALS:
    void lockTxRequested(const BleChar &characteristic);
    void lockRxRequested(const BleChar &characteristic);

private:
    BleService service_;
    QWidget *chars_;
    QList<CharTile *> charTiles_;
    ExpandHeader *header_;
};
