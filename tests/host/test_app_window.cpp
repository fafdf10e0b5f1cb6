// The program's window: where it opens, how it answers the window channel, and
// moving and resizing by hand where the window system does not do it.
#include "host/app_window.h"
#include "session/workspace.h"
#include "session/app_state.h"
#include "support/offscreen_screens.h"
#include "support/scratch_home.h"
#include "ui/top_bar.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

// Drives an AppWindow on an offscreen display and checks where it opens, what the window channel
// answers, what closing saves, and how it moves and resizes under the pointer. Each test builds a
// Workspace, puts an AppWindow on it and needs open() to succeed before it uses window() or
// host(). Channel tests call host().handle() with a method name and an argument, while the pointer
// test sends mouse events to the native window. The expected rectangles depend on the screen that
// main() describes before the application object exists.
class TestAppWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensFramelessAtItsPlace()
    {
        // Locals are destroyed in reverse order, so declaring the workspace first lets the window
        // go before the sessions it was built on.
        Workspace workspace;
        AppWindow window(workspace);
        QVERIFY(window.open());
        QWidget &page = window.window();
        QVERIFY(page.isVisible());
        // Centring gives the corner: (1920 - 1440) / 2 = 240 across and (1080 - 900) / 2 = 90
        // down.
        QCOMPARE(page.geometry(), QRect(240, 90, 1440, 900));
        QVERIFY(page.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(page.windowTitle(), QStringLiteral("Quorvix - 多平台通讯调试工具"));
        QVERIFY(!page.windowIcon().isNull());
        QCOMPARE(page.windowIcon().availableSizes().size(), 7);
    }

    void answersTheWindowChannel_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<MethodReply>("reply");
        QTest::newRow("minimize") << QStringLiteral("minimize") << QVariant() << MethodReply::success;
        QTest::newRow("startDrag") << QStringLiteral("startDrag") << QVariant() << MethodReply::success;
        QTest::newRow("startResize corner") << QStringLiteral("startResize") << QVariant(17) << MethodReply::success;
        QTest::newRow("startResize left") << QStringLiteral("startResize") << QVariant(10) << MethodReply::success;
        // A resize needs a code that names an edge or corner. 17 and 10 do, but 9 does not, and
        // neither does an empty argument; both are answered as not implemented.
        QTest::newRow("startResize no zone") << QStringLiteral("startResize") << QVariant(9)
                                             << MethodReply::notImplemented;
        QTest::newRow("startResize no code") << QStringLiteral("startResize") << QVariant()
                                             << MethodReply::notImplemented;
        QTest::newRow("maximize") << QStringLiteral("maximize") << QVariant() << MethodReply::notImplemented;
        // Names match whole and by case. If "Close" were taken for "close", the reply would differ
        // and the window would also vanish, failing the visibility check.
        QTest::newRow("case differs") << QStringLiteral("Close") << QVariant() << MethodReply::notImplemented;
        QTest::newRow("prefix") << QStringLiteral("minimizeX") << QVariant() << MethodReply::notImplemented;
    }

    void answersTheWindowChannel()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        QFETCH(MethodReply, reply);
        Workspace workspace;
        AppWindow window(workspace);
        QVERIFY(window.open());
        QCOMPARE(window.host().handle({method, argument}), reply);
        QVERIFY(window.window().isVisible() || method == u"minimize");
    }

    void closeClosesTheWindow()
    {
        Workspace workspace;
        AppWindow window(workspace);
        QVERIFY(window.open());
        QCOMPARE(window.host().handle({QStringLiteral("close"), {}}), MethodReply::success);
        // The page is asked for after closing, so close must hide the widget and not delete it.
        QVERIFY(!window.window().isVisible());
    }

    void closingSavesUnsavedSettingsWhenAutoSaveIsOn_data()
    {
        QTest::addColumn<bool>("autoSave");
        QTest::newRow("auto-save on") << true;
        QTest::newRow("auto-save off") << false;
    }
    void closingSavesUnsavedSettingsWhenAutoSaveIsOn()
    {
        QFETCH(bool, autoSave);
        ScratchHome home;
        Workspace workspace;
        AppState &state = workspace.session(0);
        AppWindow window(workspace);
        QVERIFY(window.open());
        state.settings.app.autoSave = autoSave;
        state.settings.network.port = 4321;
        // The test does not return to the event loop between touch() and its checks, so what is
        // saved comes from closing, not from the delayed auto-save.
        state.touch();
        QCOMPARE(window.host().handle({QStringLiteral("close"), {}}), MethodReply::success);
        QCOMPARE(state.dirty, !autoSave);
        QCOMPARE(home.readConfig().contains("port=\"4321\""), autoSave);
    }

    void followsThePointerByHandWithoutAWindowManager_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QRect>("geometry");
        // The window moves by release minus press: (340 - 300, 50 - 20) = (40, 30), so (240, 90)
        // becomes (280, 120) at the same size.
        QTest::newRow("drag the bar") << QPoint(300, 20) << QPoint(340, 50) << QRect(280, 120, 1440, 900);
        QTest::newRow("resize bottom-right") << QPoint(1438, 898) << QPoint(1338, 848) << QRect(240, 90, 1340, 850);
        // Moving 50 to the left takes the left edge from 240 to 190 and widens 1440 to 1490, so
        // the right edge stays put. The 20 upwards is ignored because a side edge resizes one axis
        // only.
        QTest::newRow("resize left") << QPoint(2, 400) << QPoint(-48, 380) << QRect(190, 90, 1490, 900);
    }

    void followsThePointerByHandWithoutAWindowManager()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(QRect, geometry);
        Workspace workspace;
        AppWindow window(workspace);
        QVERIFY(window.open());
        QVERIFY(QTest::qWaitForWindowExposed(&window.window()));
        QWindow *handle = window.window().windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, press);
        QTest::qWait(50); // the request is delivered after the press
        QTest::mouseMove(handle, release);
        QTRY_COMPARE(window.window().geometry(), geometry);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, release);
    }
};

int main(int argc, char *argv[])
{
    // A 1920 x 1080 screen: the window opens centred on it at 1440 x 900.
    QTemporaryFile screens;
    // Qt chooses its platform and screens while QApplication is constructed, so this must come
    // first; that is why main() is written out here. The file object lives in main() and so
    // outlasts the application.
    if (!useOffscreenScreens(screens, R"([{"name": "hd", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                            "logicalDpi": 96, "dpr": 1}])"))
        return 1;
    QApplication app(argc, argv);
    TestAppWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_app_window.moc"
