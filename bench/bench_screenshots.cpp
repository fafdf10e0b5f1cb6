// Renders the main window offscreen in both themes and at a wide and a narrow
// size, and writes the PNGs to a temporary folder for a visual check.
#include "host/app_window.h"
#include "session/app_state.h"
#include "ui/status_bar.h"
#include "ui/top_bar.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    dir.setAutoRemove(false);

    for (const bool dark : {true, false}) {
        for (const QSize size : {QSize(1440, 900), QSize(999, 800)}) {
            AppState state;
            state.dark = dark;
            state.txBytes = 1234;
            state.rxBytes = 56789;
            state.rxRate = 2150;
            AppWindow window(state);
            window.open();
            window.page().resize(size);
            QTest::qWait(300);
            const QString path = dir.filePath(QStringLiteral("home_%1_%2x%3.png")
                                                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                                  .arg(size.width())
                                                  .arg(size.height()));
            window.page().grab().save(path);
            std::printf("%s\n", qPrintable(path));
            // The bars at full detail, for a closer look at text and icons.
            window.page().topBar()->grab().save(QString(path).replace(QStringLiteral("home_"), QStringLiteral("top_bar_")));
            window.page().statusBar()->grab().save(QString(path).replace(QStringLiteral("home_"), QStringLiteral("status_bar_")));
        }
    }
    return 0;
}
