#pragma once

#include "model/records.h"
#include "ui/controls/mini_dropdown.h"

// The serial tab's port drop-down: its items are port entries (`PortItem`),
// 38 high, and the box also takes a typed device path. At rest the box shows
// the chosen entry; clicked, it edits the port's name.
class PortDropdown : public MiniDropdown {
    Q_OBJECT
public:
    static constexpr int itemHeight = 38;

    enum Role { sourceRole = Qt::UserRole + 1, displayNameRole };

    explicit PortDropdown(QWidget *parent = nullptr);

    // Lists `ports` (rebuilt only when they differ from the listed ones) and
    // shows `selected`, unless the user is typing in the box.
    void showPorts(const QList<SerialPortInfo> &ports, const QString &selected);

    bool isEditing() const;

Q_SIGNALS:
    // Enter on a text that names no listed port (Enter on a listed name
    // reports changed() as choosing it from the list does).
    void pathTyped(const QString &path);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void commitTyped();
    void showSelected();

    QList<SerialPortInfo> listed_;
    QString selected_;
};
