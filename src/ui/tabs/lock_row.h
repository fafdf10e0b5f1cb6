#pragma once

#include "model/records.h"
#include "ui/theme/icons.h"
#include "ui/theme/pal.h"

#include <QWidget>

#include <optional>

class IconAction;
class IconLabel;
class ToneLabel;

// The characteristic locked for one direction, in a box tinted with that
// direction's colour; "未锁定" in a plain box when there is none.
class LockRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int labelWidth = 56;

    LockRow(const QString &label, Icon icon, PalRole tone, QWidget *parent = nullptr);

    void setCharacteristic(const std::optional<BleChar> &characteristic);
    bool isLocked() const { return locked_; }
    IconAction *unlockAction() const { return unlock_; }

Q_SIGNALS:
    void unlockRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PalRole tone_;
    bool locked_ = false;
    IconLabel *icon_;
    ToneLabel *name_;
    ToneLabel *uuid_;
    IconAction *unlock_;
};
