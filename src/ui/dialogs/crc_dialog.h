#pragma once

#include "model/enums.h"
#include "model/records.h"
#include "ui/dialogs/app_dialog.h"

class AppInput;
class ChipButton;
class MiniDropdown;
class ToneLabel;

// A checksum calculator over hex text typed by the user. Its algorithm and byte
// order are its own: every opening starts from CRC16/MODBUS, most significant
// byte first, and nothing of it reaches the session.
class CrcDialog : public AppDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 460;

    explicit CrcDialog(const QString &input, QWidget *parent = nullptr);

    // The input read as hex; no bytes when it is not hex.
    QByteArray data() const;
    CrcResult result() const;

private:
    void recompute();
    void copyValue();

    CrcMode mode_ = CrcMode::crc16Modbus;
    bool swap_ = false;
    AppInput *input_;
    MiniDropdown *algorithm_;
    ChipButton *swapChip_;
    ToneLabel *order_;
    ToneLabel *value_;
    ToneLabel *ascii_;
    ToneLabel *description_;
    ToneLabel *byteCount_;
};

// Opens the calculator over `parent`'s window with `input` in its data field.
void showCrcDialog(QWidget *parent, const QString &input);
