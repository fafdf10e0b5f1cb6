// Renders the dialogs offscreen over the main window in both themes and writes
// each one alone and as seen over the dimmed window, for a visual check.
#include "host/app_window.h"
#include "session/workspace.h"
#include "session/app_state.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/adv_dialog.h"
#include "ui/dialogs/crc_dialog.h"
#include "ui/dialogs/settings_dialog.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

void capture(const QTemporaryDir &dir, const QString &name, bool dark,
             const std::function<void(HomePage &, AppState &)> &open)
{
    Workspace workspace;
    AppState &state = workspace.session(0);
    state.settings.app.dark = dark;
    AppWindow window(workspace);
    window.open();
    open(window.page(), state);
    QTest::qWait(300);
    auto *dialog = window.page().findChild<AppDialog *>();
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    const QString alone = dir.filePath(QStringLiteral("%1_%2.png").arg(name, theme));
    dialog->grab().save(alone);

    QPixmap scene = window.window().grab();
    QPainter painter(&scene);
    painter.drawPixmap(dialog->geometry().topLeft() - window.window().geometry().topLeft(), dialog->grab());
    painter.end();
    const QString over = dir.filePath(QStringLiteral("%1_%2_over_window.png").arg(name, theme));
    scene.save(over);
    std::printf("%s\n%s\n", qPrintable(alone), qPrintable(over));
    dialog->close();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    dir.setAutoRemove(false);
    for (const bool dark : {true, false}) {
        capture(dir, QStringLiteral("crc"), dark,
                [](HomePage &page, AppState &) { showCrcDialog(&page, QStringLiteral("01 03 00 00 00 01")); });
        capture(dir, QStringLiteral("settings"), dark, [](HomePage &page, AppState &state) {
            state.lastSaved = QStringLiteral("09:30:15");
            showSettingsDialog(&page, state);
        });
        capture(dir, QStringLiteral("adv"), dark, [](HomePage &page, AppState &) {
            BleDevice device{QStringLiteral("C4:7C:8D:6A:12:34"), QStringLiteral("Z-Sensor"), -58, {}, true};
            device.advType = 0;
            device.advData = QByteArray::fromHex("02010603030F18020AF4051206000C00");
            device.scanRspData = QByteArray::fromHex("0909 5A2D53656E736F72 05FF4C000215");
            showAdvDialog(&page, device);
        });
        // Without raw bytes: the table rebuilt from the parsed fields.
        capture(dir, QStringLiteral("adv_fallback"), dark, [](HomePage &page, AppState &) {
            BleDevice device{QStringLiteral("E8:31:CD:00:7A:02"), QStringLiteral("ABC"), -81,
                             {QStringLiteral("0000180F-0000-1000-8000-00805F9B34FB")}, false};
            device.manufacturerData = {{0x004C, QByteArray::fromHex("0215")}};
            showAdvDialog(&page, device);
        });
        capture(dir, QStringLiteral("about"), dark,
                [](HomePage &page, AppState &state) { showAboutDialogCustom(&page, state); });
    }
    return 0;
}
