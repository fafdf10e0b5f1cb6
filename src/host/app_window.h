#pragma once

#include "host/window_host.h"
#include "ui/home_page.h"
#include "ui/window_channel.h"

class AppState;

// The program's one top-level window: the home page without a native caption,
// answering the window channel.
class AppWindow {
public:
    // The size the window opens at on a screen that has room for it.
    static constexpr QSize preferredSize{1440, 900};

    explicit AppWindow(AppState &state);

    // Creates and shows the window; false when the window system gave no window.
    bool open();

    HomePage &page() { return page_; }
    WindowHost &host() { return host_; }

private:
    WindowChannel channel_;
    HomePage page_;
    WindowHost host_;
};
