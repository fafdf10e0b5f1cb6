#pragma once

#include "model/enums.h"

#include "ui/controls/surface.h"

class AppState;
class BrandGroup;
class ChannelTab;
class IconAction;
class QScrollArea;
class WindowChannel;

// The window's own title bar: a drag surface, the brand, the save, settings and
// about actions, the window buttons and, laid over the room between them, the
// channel tabs.
class TopBar : public Surface {
    Q_OBJECT
public:
    static constexpr int barHeight = 40;
    // Presses this close to the top edge belong to the window's resize zone.
    static constexpr int dragTopMargin = 6;
    static constexpr int aboutMinWindowWidth = 860;
    // Between the tabs and the brand or the buttons beside them.
    static constexpr int stripClearance = 8;

    TopBar(AppState &state, WindowChannel &window, QWidget *parent = nullptr);

    // In the narrow layout a menu button opens the channel drawer.
    void setNarrow(bool narrow);

    const BrandGroup *brand() const { return brand_; }
    IconAction *menuAction() const { return menu_; }
    IconAction *saveAction() const { return save_; }
    IconAction *newSessionAction() const { return newSession_; }
    IconAction *aboutAction() const { return about_; }
    QList<ChannelTab *> tabs() const { return tabs_; }
    QScrollArea *tabStrip() const { return strip_; }

Q_SIGNALS:
    void menuRequested();
    void newSessionRequested();
    void settingsRequested();
    void aboutRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void placeStrip();

    AppState &state_;
    WindowChannel &window_;
    BrandGroup *brand_;
    IconAction *menu_;
    IconAction *newSession_;
    IconAction *save_;
    IconAction *about_;
    QList<ChannelTab *> tabs_;
    QScrollArea *strip_;
};
