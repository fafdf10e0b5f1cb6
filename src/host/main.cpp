// Quorvix: starts the interface on the session and runs until the window closes.
#include "host/app_window.h"
#include "session/app_state.h"
#include "ui/app_info.h"

#include <QApplication>

#include <cstdio>

namespace {

// Without any display Qt would abort while starting; say what to do instead.
bool displayMissing()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (displayMissing()) {
        std::fprintf(stderr,
                     "Quorvix needs a graphical display, and none was found (DISPLAY and WAYLAND_DISPLAY are "
                     "not set).\nStart it from a desktop session, or on a machine without one under a virtual "
                     "display:\n    xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvix"));
    QApplication::setApplicationVersion(appVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvix"));

    AppState state;
    AppWindow window(state);
    if (!window.open())
        return 1;
    return QApplication::exec();
}
