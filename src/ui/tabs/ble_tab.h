#pragma once

#include <QList>
#include <QWidget>

class AppButton;
class AppState;
class ChipButton;
class DeviceTile;
class FilterField;
class LockRow;
class MiniDropdown;
class MiniSwitch;
class NumBox;
class QVBoxLayout;
class ServiceBrowserTile;
class StatusDot;
class ToneLabel;

// The BLE channel's tab: scanning with filters, the device list, the chosen
// device's connection settings, the locked characteristics and the service
// browser. It shows the session and writes every edit back to it.
class BleTab : public QWidget {
    Q_OBJECT
public:
    explicit BleTab(AppState &state, QWidget *parent = nullptr);

    FilterField *nameFilter() const { return nameFilter_; }
    FilterField *serviceFilter() const { return serviceFilter_; }
    FilterField *manufacturerFilter() const { return manufacturerFilter_; }
    QList<DeviceTile *> deviceTiles() const { return deviceTiles_; }
    QList<ServiceBrowserTile *> serviceTiles() const { return serviceTiles_; }
    QList<ChipButton *> mtuChips() const { return mtuChips_; }
    LockRow *txLock() const { return txLock_; }
    LockRow *rxLock() const { return rxLock_; }
    // Whether the connection section is shown (while a device is chosen).
    bool showsConnection() const;

private:
    QWidget *scanPanel();
    QWidget *connectionPanel();
    QWidget *lockPanel();
    // Stores `value` in a session field and marks the configuration changed.

    void refresh();
    void refreshDevices();
    void refreshConnection();
    void refreshServices();

    AppState &state_;
    ToneLabel *scanCount_;
    AppButton *scanButton_;
    ChipButton *connectableChip_;
    FilterField *nameFilter_;
    FilterField *serviceFilter_;
    FilterField *manufacturerFilter_;
    ChipButton *dedupChip_;
    ToneLabel *emptyList_;
    QVBoxLayout *deviceList_;
    QList<DeviceTile *> deviceTiles_;
    QWidget *connectionTitle_;
    QWidget *connection_;
    StatusDot *connectionDot_;
    ToneLabel *connectionName_;
    QList<ChipButton *> mtuChips_;
    ToneLabel *mtuNow_;
    MiniDropdown *writeMode_;
    NumBox *writeGap_;
    MiniSwitch *autoReconnect_;
    LockRow *txLock_;
    LockRow *rxLock_;
    ToneLabel *serviceCount_;
    QWidget *noServices_;
    QVBoxLayout *serviceList_;
    QList<ServiceBrowserTile *> serviceTiles_;
};
