#pragma once

#include <QWidget>

class AppState;
class Drawer;
class ReceivePanel;
class RightPanel;
class StatusBar;
class Surface;
class TopBar;
class WindowChannel;

// The one screen: the title bar, the channel panel on the left (in a drawer when
// the window is narrow), the receive and send column, and the status line.
class HomePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideMinWidth = 1000;
    static constexpr int minLeftWidth = 288;
    static constexpr int maxLeftWidth = 404;

    HomePage(AppState &state, WindowChannel &window, QWidget *parent = nullptr);

    // The channel panel's width in the wide layout of a page `pageWidth` wide.
    static int leftPanelWidth(int pageWidth);

    // Puts the channel panel in its place; until then the place stays empty.
    void setLeftPanel(QWidget *panel);
    // Puts the window's session strip under the title bar (taking it from
    // the page that showed it before).
    void setSessionStrip(QWidget *strip);

    // While the log is being exported, closing waits or cancels it first.
    bool isExporting() const;
    // Asks whether to wait for the export or cancel it; the window closes
    // once it has ended.
    void askBeforeClosing();

    bool isNarrow() const { return narrow_; }
    TopBar *topBar() const { return topBar_; }
    StatusBar *statusBar() const { return statusBar_; }
    RightPanel *rightPanel() const { return rightPanel_; }
    Drawer *drawer() const { return drawer_; }
    QWidget *leftArea() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Unsaved settings are saved on the way out when auto-save is on. While
    // the log is being exported the user is asked first, and the window
    // closes once the export has ended.
    void closeEvent(QCloseEvent *event) override;

private:
    void applyLayout();

    AppState &state_;

    TopBar *topBar_;
    Surface *left_;
    Surface *leftDivider_;
    RightPanel *rightPanel_;
    ReceivePanel *receivePanel_;
    StatusBar *statusBar_;
    Drawer *drawer_;
    bool narrow_ = false;
    bool closeAfterExport_ = false;
};
