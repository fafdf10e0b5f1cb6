// On a screen scaled by 1.5 the window keeps its logical place and size and
// covers 1.5 times as many device pixels.
#include "host/app_window.h"
#include "session/workspace.h"
#include "session/app_state.h"
#include "support/offscreen_screens.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

class TestWindowScale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowScalesWithTheScreen()
    {
        Workspace workspace;
        AppWindow window(workspace);
        QVERIFY(window.open());
        QVERIFY(QTest::qWaitForWindowExposed(&window.window()));
        QCOMPARE(window.window().devicePixelRatio(), 1.5);
        QCOMPARE(window.window().geometry(), QRect(560, 270, 1440, 900));
        QCOMPARE(window.window().grab().size(), QSize(2160, 1350));
    }
};

int main(int argc, char *argv[])
{
    // The scale and the screen must be known before the application starts:
    // 3840 x 2160 device pixels are 2560 x 1440 logical ones.
    qputenv("QT_SCALE_FACTOR", "1.5");
    QTemporaryFile screens;
    if (!useOffscreenScreens(screens, R"([{"name": "uhd", "x": 0, "y": 0, "width": 3840, "height": 2160,
                                            "logicalDpi": 96, "dpr": 1}])"))
        return 1;
    QApplication app(argc, argv);
    TestWindowScale test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_scale.moc"
