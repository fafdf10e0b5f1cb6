#pragma once

#include "host/window_host.h"
#include "ui/home_page.h"
#include "ui/window_channel.h"
#include "ui/workspace_window.h"

class Workspace;

// The program's one top-level window: the sessions' pages without a native
// caption, answering the window channel.
class AppWindow {
public:
    // The size the window opens at on a screen that has room for it.
    static constexpr QSize preferredSize{1440, 900};

    explicit AppWindow(Workspace &workspace);

    // Creates and shows the window; false when the window system gave no window.
    bool open();

    QWidget &window() { return window_; }
    // The current session's page.
    HomePage &page() { return window_.currentPage(); }
    WorkspaceWindow &workspaceWindow() { return window_; }
    WindowHost &host() { return host_; }

private:
    WindowChannel channel_;
    WorkspaceWindow window_;
    WindowHost host_;
};
