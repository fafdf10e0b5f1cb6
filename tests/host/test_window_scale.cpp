// On a screen scaled by 1.5 the window keeps its logical place and size and
// covers 1.5 times as many device pixels.
#include "host/app_window.h"
#include "session/app_state.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

class TestWindowScale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowScalesWithTheScreen()
    {
        AppState state;
        AppWindow window(state);
        QVERIFY(window.open());
        QVERIFY(QTest::qWaitForWindowExposed(&window.page()));
        QCOMPARE(window.page().devicePixelRatio(), 1.5);
        QCOMPARE(window.page().geometry(), QRect(10, 10, 1440, 900));
        QCOMPARE(window.page().grab().size(), QSize(2160, 1350));
    }
};

int main(int argc, char *argv[])
{
    // The scale must be known before the application starts.
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication app(argc, argv);
    TestWindowScale test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_scale.moc"
