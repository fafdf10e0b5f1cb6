#pragma once

#include "model/records.h"
#include "ui/theme/pal.h"

#include <QWidget>

#include <utility>

class AppState;
class IconAction;
class KeyVal;
class PortDropdown;
class ProgressRing;
class QAbstractButton;
class QStackedLayout;
class SerialParamsEditor;
class ToneLabel;

// The serial channel's tab: the port list with its refresh, the parameters
// and control lines, and the chosen port's details.
class SerialTab : public QWidget {
    Q_OBJECT
public:
    explicit SerialTab(AppState &state, QWidget *parent = nullptr);

    PortDropdown *portBox() const { return ports_; }
    IconAction *refreshButton() const { return refresh_; }
    ProgressRing *scanRing() const { return ring_; }
    QAbstractButton *rootCheck() const { return rootCheck_; }
    SerialParamsEditor *paramsEditor() const { return editor_; }
    QString countText() const;
    QString hintText() const;
    bool showsEmptyLine() const;
    bool showsDetails() const;
    // The details panel's value for `key`, or nothing when it has no such row.
    QString detail(const QString &key) const;

private:
    void refresh();
    // The status row's text and colour for `port`.
    std::pair<QString, PalRole> availability(const SerialPortInfo &port) const;

    AppState &state_;
    ToneLabel *count_;
    PortDropdown *ports_;
    IconAction *refresh_;
    QStackedLayout *refreshStack_ = nullptr;
    ProgressRing *ring_;
    ToneLabel *hint_;
    QAbstractButton *rootCheck_;
    ToneLabel *empty_;
    SerialParamsEditor *editor_;
    ToneLabel *noPort_;
    QWidget *details_;
    QList<KeyVal *> detailRows_;
};
