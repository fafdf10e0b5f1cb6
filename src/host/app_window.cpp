#include "host/app_window.h"

#include "host/frame_theme.h"
#include "host/window_placement.h"

#include <QCoreApplication>
#include <QIcon>
#include <QScreen>
#include <QWindow>

AppWindow::AppWindow(AppState &state) : page_(state, channel_), host_(&page_)
{
    channel_.setHandler([this](const MethodCall &call) { return host_.handle(call); });
    page_.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    page_.setWindowTitle(QCoreApplication::translate("AppWindow", "Quorvix - 多平台通讯调试工具"));
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1/quorvix.png").arg(side));
    page_.setWindowIcon(icon);
    if (const QScreen *screen = screenUnderPointer())
        page_.setGeometry(placeWindow(screen->availableGeometry(), preferredSize));
}

bool AppWindow::open()
{
    page_.winId();
    QWindow *window = page_.windowHandle();
    if (!window || !window->handle())
        return false;
    host_.watchPresses();
#ifdef Q_OS_WIN
    followSystemFrameTheme(page_);
#endif
    page_.show();
    return true;
}
