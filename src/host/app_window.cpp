#include "host/app_window.h"

#include "host/frame_theme.h"
#include "host/window_placement.h"

#include <QCoreApplication>
#include <QIcon>
#include <QScreen>
#include <QWindow>

AppWindow::AppWindow(Workspace &workspace) : window_(workspace, channel_), host_(&window_)
{
    channel_.setHandler([this](const MethodCall &call) { return host_.handle(call); });
    window_.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window_.setWindowTitle(QCoreApplication::translate("AppWindow", "Quorvix - 多平台通讯调试工具"));
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1/quorvix.png").arg(side));
    window_.setWindowIcon(icon);
    if (const QScreen *screen = screenUnderPointer())
        window_.setGeometry(placeWindow(screen->availableGeometry(), preferredSize));
}

bool AppWindow::open()
{
    window_.winId();
    QWindow *window = window_.windowHandle();
    if (!window || !window->handle())
        return false;
    host_.watchPresses();
#ifdef Q_OS_WIN
    followSystemFrameTheme(window_);
#endif
    window_.show();
    return true;
}
