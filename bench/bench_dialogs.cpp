// Renders the dialogs offscreen over the main window in both themes and writes
// each one alone and as seen over the dimmed window, for a visual check.
#include "host/app_window.h"
#include "session/app_state.h"
#include "ui/dialogs/crc_dialog.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

void capture(const QTemporaryDir &dir, const QString &name, bool dark, const std::function<void(HomePage &)> &open)
{
    AppState state;
    state.dark = dark;
    AppWindow window(state);
    window.open();
    open(window.page());
    QTest::qWait(300);
    auto *dialog = window.page().findChild<AppDialog *>();
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    const QString alone = dir.filePath(QStringLiteral("%1_%2.png").arg(name, theme));
    dialog->grab().save(alone);

    QPixmap scene = window.page().grab();
    QPainter painter(&scene);
    painter.drawPixmap(dialog->geometry().topLeft() - window.page().geometry().topLeft(), dialog->grab());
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
                [](HomePage &page) { showCrcDialog(&page, QStringLiteral("01 03 00 00 00 01")); });
    }
    return 0;
}
