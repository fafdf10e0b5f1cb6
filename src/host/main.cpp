// Quorvix: reads the command line, starts the interface on the session in the
// stored language, and runs until the window closes.
#include "host/app_window.h"
#include "host/command_line.h"
#include "session/app_state.h"
#include "config/config_file.h"
#include "ui/app_info.h"
#include "ui/language.h"

#include <QApplication>
#include <QTimer>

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

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    // Without TZ, glibc checks the zone file again for every local time, and
    // every received frame is stamped with one: name the system's zone once.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication::setApplicationName(QStringLiteral("Quorvix"));
    QApplication::setApplicationVersion(appVersion());

    // Read before the display is needed, so that --help works anywhere.
    const CommandLine commandLine = CommandLine::parse(argumentsOf(argc, argv));
    if (!commandLine.error.isEmpty()) {
        std::fprintf(stderr, "quorvix: %s\nTry 'quorvix --help' for the options.\n", qPrintable(commandLine.error));
        return CommandLine::usageError;
    }
    if (!commandLine.output.isEmpty()) {
        std::fputs(qPrintable(commandLine.output), stdout);
        return 0;
    }
    if (!commandLine.request.configDir.isEmpty())
        qputenv("QUORVIX_HOME", commandLine.request.configDir.toLocal8Bit());

    if (displayMissing()) {
        std::fprintf(stderr,
                     "Quorvix needs a graphical display, and none was found (DISPLAY and WAYLAND_DISPLAY are "
                     "not set).\nStart it from a desktop session, or on a machine without one under a virtual "
                     "display:\n    xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvix"));
    Language::apply(ConfigStore::storedLanguage(ConfigStore::defaultPath()));

    AppState state;
    AppWindow window(state);
    if (!window.open())
        return 1;
    // Once the window is up, so that whatever the open reports shows there.
    QTimer::singleShot(0, &state, [&state, &commandLine] { openRequestedChannel(state, commandLine.request); });
    return QApplication::exec();
}
