// Quorvix: reads the command line, starts the interface on the session in the
// stored language, and runs until the window closes.
#include "host/app_window.h"
#include "host/command_line.h"
#include "host/headless_run.h"
#include "host/port_list.h"
#include "host/start_request.h"
#include "session/app_state.h"
#include "session/workspace.h"
#include "config/config_file.h"
#include "ui/app_info.h"
#include "ui/language.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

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
    // Without TZ, glibc checks the zone file again for every local time, and
    // every received frame is stamped with one: name the system's zone once.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication::setApplicationName(QStringLiteral("Quorvix"));
    QApplication::setApplicationVersion(appVersion());

    // The application object takes Qt's own options (-platform, -style) out of
    // the arguments. Without a display it starts offscreen, so that what needs
    // no window (help, version, the port list, a bad argument) works anywhere.
    // A sequence run (--run) never shows a window, display or not.
    const bool noDisplay = displayMissing();
    if (noDisplay || std::any_of(argv, argv + argc, [](const char *argument) {
            return std::strcmp(argument, "--run") == 0 || std::strncmp(argument, "--run=", 6) == 0;
        }))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The help's usage line names the program as it is typed, whatever path
    // started it.
    static char programName[] = "quorvix";
    const char *startedAs = argc > 0 ? argv[0] : programName;
    if (argc > 0)
        argv[0] = programName;
    QApplication app(argc, argv);

    const CommandLine commandLine = CommandLine::parse(QCoreApplication::arguments());
    if (!commandLine.error.isEmpty()) {
        std::fprintf(stderr, "quorvix: %s\nTry 'quorvix --help' for the options.\n", qPrintable(commandLine.error));
        return CommandLine::usageError;
    }
    if (commandLine.fullHelp)
        CommandLine::showFullHelp();
    if (!commandLine.output.isEmpty()) {
        std::fputs(qPrintable(commandLine.output), stdout);
        return 0;
    }
    if (commandLine.listPorts)
        return printPortList();

    if (!commandLine.request.configDir.isEmpty())
        qputenv("QUORVIX_HOME", commandLine.request.configDir.toLocal8Bit());
    // A sequence run for a test bench runs offscreen (see above) and builds no widgets.
    if (!commandLine.request.runSequence.isEmpty()) {
        Language::apply(ConfigStore::storedLanguage(ConfigStore::defaultPath()));
        return runHeadless(commandLine.request);
    }
    if (noDisplay) {
        std::fprintf(stderr,
                     "Quorvix needs a graphical display, and none was found (DISPLAY and WAYLAND_DISPLAY are "
                     "not set).\nStart it from a desktop session, or on a machine without one under a virtual "
                     "display:\n    xvfb-run -a %s\n",
                     startedAs);
        return 1;
    }
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvix"));
    Language::apply(ConfigStore::storedLanguage(ConfigStore::defaultPath()));

    Workspace workspace;
    if (const auto refused = applyStartRequest(workspace, commandLine.request)) {
        std::fprintf(stderr, "quorvix: %s\n", qPrintable(*refused));
        return CommandLine::usageError;
    }
    AppWindow window(workspace);
    if (!window.open())
        return 1;
    // Once the window is up, so that whatever the opens report shows there.
    QTimer::singleShot(0, &workspace, [&workspace, &commandLine] { openRequestedChannels(workspace, commandLine.request); });
    return QApplication::exec();
}
