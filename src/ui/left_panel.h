#pragma once

#include "model/enums.h"
#include "ui/controls/surface.h"
#include "ui/theme/icons.h"

class AppButton;
class AppState;
class IconLabel;
class QScrollArea;
class QVBoxLayout;
class StatusDot;
class ToneLabel;

// The tab that configures `kind`, for the channel panel's middle.
QWidget *createChannelTab(AppState &state, ChannelKind kind);

// The channel panel's heading: the active channel's icon and name, a dot
// while the configuration is unsaved, and the channel's subtitle.
class Header : public QWidget {
    Q_OBJECT
public:
    explicit Header(AppState &state, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    bool showsUnsavedDot() const;

private:
    void refresh();

    AppState &state_;
    IconLabel *icon_;
    ToneLabel *title_;
    StatusDot *unsaved_;
    ToneLabel *subtitle_;
};

// The bar at the panel's foot with the one button that opens and closes the
// channel (on BLE: connects, disconnects or scans).
class ConnectBar : public Surface {
    Q_OBJECT
public:
    static constexpr int buttonHeight = 28;
    static constexpr int iconSize = 16;

    struct Look {
        QString text;
        Icon icon;
    };

    explicit ConnectBar(AppState &state, QWidget *parent = nullptr);

    // What the button shows for the session as it is.
    static Look lookOf(const AppState &state);
    // What pressing the button does.
    static void toggle(AppState &state);

    AppButton *button() const { return button_; }

private:
    void refresh();

    AppState &state_;
    AppButton *button_;
};

// The column where the active channel is configured and opened: the heading,
// the channel's tab in a scrolling area, and the connect bar.
class LeftPanel : public Surface {
    Q_OBJECT
public:
    static constexpr int tabSideSpace = 10;
    static constexpr int tabBottomSpace = 14;

    explicit LeftPanel(AppState &state, QWidget *parent = nullptr);

    Header *header() const { return header_; }
    ConnectBar *connectBar() const { return connectBar_; }
    QScrollArea *scrollArea() const { return scroll_; }
    // The active channel's tab.
    QWidget *tab() const { return tab_; }
    ChannelKind tabKind() const { return tabKind_; }

private:
    void refresh();
    void showTab(ChannelKind kind);

    AppState &state_;
    Header *header_;
    QScrollArea *scroll_;
    QVBoxLayout *tabHolder_;
    ConnectBar *connectBar_;
    QWidget *tab_ = nullptr;
    ChannelKind tabKind_ = ChannelKind::serial;
};
