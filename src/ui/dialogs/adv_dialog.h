#pragma once

#include "model/records.h"
#include "ui/dialogs/app_dialog.h"

// Everything known about one scanned device's advertising, as it was when the
// dialog opened: address, names, RSSI, and the AD structures of its payloads
// (or the parsed fields, when the central gave no raw bytes). Its text dump
// can be copied.
class AdvDialog : public AppDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 620;
    static constexpr int maxHeight = 700;
    static constexpr int keyWidth = 122;

    explicit AdvDialog(const BleDevice &device, QWidget *parent = nullptr);

    const BleDevice &device() const { return device_; }

private:
    QWidget *body();
    QWidget *footer();
    void copyText();

    BleDevice device_;
};

// Opens the dialog for `device` over `parent`'s window.
void showAdvDialog(QWidget *parent, const BleDevice &device);
