// The window opens centred on the screen under the mouse pointer, at 1440 x 900
// where the screen has room and no larger than the screen where it has not,
// with its title bar's buttons and the send button on the screen.
#include "host/app_window.h"
#include "session/workspace.h"
#include "host/window_placement.h"
#include "session/app_state.h"
#include "support/offscreen_screens.h"
#include "ui/window_button.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTest>

#include <algorithm>

namespace {

QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fitsTheScreenUnderThePointer_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("1920 x 1080: the preferred size, centred") << QStringLiteral("wide") << QRect(240, 90, 1440, 900);
        QTest::newRow("1280 x 1024: as wide as the screen") << QStringLiteral("sxga") << QRect(1920, 62, 1280, 900);
        QTest::newRow("1024 x 768: the whole screen") << QStringLiteral("xga") << QRect(3200, 0, 1024, 768);
    }

    void fitsTheScreenUnderThePointer()
    {
        QFETCH(QString, screen);
        QFETCH(QRect, geometry);
        QCOMPARE(QGuiApplication::screens().size(), 3);
        const auto named = [&screen](const QScreen *candidate) { return candidate->name() == screen; };
        const QList<QScreen *> screens = QGuiApplication::screens();
        const auto found = std::find_if(screens.begin(), screens.end(), named);
        QVERIFY(found != screens.end());
        const QRect available = (*found)->availableGeometry();
        QCursor::setPos(available.center());
        QCOMPARE(QGuiApplication::screenAt(QCursor::pos()), *found);

        Workspace workspace;
        AppWindow window(workspace);
        QVERIFY(window.open());
        QVERIFY(QTest::qWaitForWindowExposed(&window.window()));
        QCOMPARE(window.window().geometry(), geometry);
        QVERIFY(available.contains(window.window().frameGeometry()));

        // What the window is for stays within reach.
        const QList<WindowButton *> buttons = window.window().findChildren<WindowButton *>();
        QVERIFY(!buttons.isEmpty());
        for (const WindowButton *button : buttons)
            QVERIFY2(available.contains(globalRect(button)), qPrintable(button->toolTip()));
        const auto *send = window.window().findChild<QWidget *>(QStringLiteral("sendButton"));
        QVERIFY(send);
        QVERIFY(available.contains(globalRect(send)));
    }

    void placesWithinAnyArea_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("room to spare") << QRect(0, 0, 2560, 1440) << QRect(560, 270, 1440, 900);
        QTest::newRow("a panel on top") << QRect(0, 32, 1920, 1048) << QRect(240, 106, 1440, 900);
        QTest::newRow("a second screen on the left") << QRect(-1280, 0, 1280, 1024) << QRect(-1280, 62, 1280, 900);
        QTest::newRow("smaller both ways") << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
    }

    void placesWithinAnyArea()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        QCOMPARE(placeWindow(available, AppWindow::preferredSize), placed);
    }
};

int main(int argc, char *argv[])
{
    // Three screens side by side, known before the application starts.
    QTemporaryFile screens;
    if (!useOffscreenScreens(screens, R"([
            {"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 1},
            {"name": "sxga", "x": 1920, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "dpr": 1},
            {"name": "xga", "x": 3200, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 1}])"))
        return 1;
    QApplication app(argc, argv);
    TestWindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_placement.moc"
