#pragma once

#include "model/records.h"
#include "ui/controls/ink_button.h"
#include "ui/theme/pal.h"

class AppButton;
class FlowLayout;
class IconLabel;
class ToneLabel;

// One scanned device: its name, signal strength, address and advertised
// services, and a button to connect to it. A press anywhere else on the tile
// asks for its advertising data (clicked()).
class DeviceTile : public InkButton {
    Q_OBJECT
public:
    explicit DeviceTile(QWidget *parent = nullptr);

    // Shows `device`; `selected` when it is the session's chosen device,
    // `connected` while the session is connected to it. A chosen device that
    // is not connected keeps its button, so one press connects it again.
    void setDevice(const BleDevice &device, bool selected, bool connected);
    const BleDevice &device() const { return device_; }
    bool isSelected() const { return selected_; }

    // ok from -60 dBm up, warn down to -75, error below.
    static PalRole rssiTone(int rssi);

Q_SIGNALS:
    void connectRequested(const BleDevice &device);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BleDevice device_;
    bool selected_ = false;
    bool connectedTo_ = false;
    bool shown_ = false;
    IconLabel *icon_;
    ToneLabel *name_;
    ToneLabel *rssi_;
    ToneLabel *id_;
    ToneLabel *connected_;
    AppButton *connect_;
    QWidget *tags_;
    FlowLayout *tagFlow_;
};
