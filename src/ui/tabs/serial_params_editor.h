#pragma once

#include "model/records.h"

#include <QWidget>

class IconAction;
class MiniDropdown;
class MiniSwitch;
class NumBox;
class QMenu;

// The serial parameters: baud rate (typed or from the common rates), data
// bits, stop bits, parity, flow control, read time-out, and the DTR and RTS
// lines. Every edit reports a copy of the record with that one field replaced.
class SerialParamsEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int minBaud = 50;
    static constexpr int maxBaud = 20'000'000;
    static constexpr int minReadTimeoutMs = 1;
    static constexpr int maxReadTimeoutMs = 60'000;

    explicit SerialParamsEditor(const SerialParams &params, QWidget *parent = nullptr);

    // Shows `params`; a box the user is typing in keeps its text unless the value changed.
    void setParams(const SerialParams &params);
    const SerialParams &params() const { return params_; }

    static const QList<int> &commonBauds();

    NumBox *baudBox() const { return baud_; }
    QMenu *baudMenu() const { return baudMenu_; }
    IconAction *baudMenuButton() const { return baudMenuButton_; }
    MiniDropdown *dataBitsBox() const { return dataBits_; }
    MiniDropdown *stopBitsBox() const { return stopBits_; }
    MiniDropdown *parityBox() const { return parity_; }
    MiniDropdown *flowBox() const { return flow_; }
    NumBox *readTimeoutBox() const { return readTimeout_; }
    MiniSwitch *dtrSwitch() const { return dtr_; }
    MiniSwitch *rtsSwitch() const { return rts_; }

Q_SIGNALS:
    void changed(const SerialParams &params);

private:
    template <typename T> void report(T SerialParams::*field, const T &value);

    SerialParams params_;
    NumBox *baud_;
    IconAction *baudMenuButton_;
    QMenu *baudMenu_;
    MiniDropdown *dataBits_;
    MiniDropdown *stopBits_;
    MiniDropdown *parity_;
    MiniDropdown *flow_;
    NumBox *readTimeout_;
    MiniSwitch *dtr_;
    MiniSwitch *rts_;
};
