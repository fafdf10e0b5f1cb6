#pragma once

#include <QPointer>
#include <QWidget>

#include <map>

class AppState;
class HomePage;
class MergedWindow;
class QStackedLayout;
class SessionStrip;
class ThemeController;
class WindowChannel;
class Workspace;

// The window's content: one home page per session, the current one shown,
// and with more than one session the session strip under its title bar. With
// one session it is the home page as it always was.
class WorkspaceWindow : public QWidget {
    Q_OBJECT
public:
    WorkspaceWindow(Workspace &workspace, WindowChannel &window, QWidget *parent = nullptr);

    HomePage &currentPage() const;
    HomePage &page(int index) const;
    SessionStrip *sessionStrip() const { return strip_; }
    // Opens the merged view of the sessions (or brings it to the front).
    void showMerged();
    MergedWindow *mergedWindow() const;
    // Ends session `index`, asking first while its channel is open or its
    // log is being exported.
    void requestClose(int index);

protected:
    // Unsaved settings are saved on the way out; while a log is being
    // exported the user is asked first.
    void closeEvent(QCloseEvent *event) override;

private:
    void syncPages();
    void dropPage(AppState *state);
    void showCurrent();
    void addSession();

    Workspace &workspace_;
    WindowChannel &window_;
    ThemeController *theme_;
    QStackedLayout *stack_;
    SessionStrip *strip_;
    std::map<const AppState *, HomePage *> pages_;
    QPointer<MergedWindow> merged_;
};
