// The palettes, their interpolation, the animated theme switch and the fonts.
#include "session/app_state.h"
#include "support/refresh_wait.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/pal.h"
#include "ui/theme/text_styles.h"
#include "ui/theme/theme_controller.h"

#include <QApplication>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void palettesHoldTheirColours()
    {
        QCOMPARE(Pal::dark().bg.rgba(), 0xFF1F1F1Fu);
        QCOMPARE(Pal::dark().accent.rgba(), 0xFF0078D4u);
        QCOMPARE(Pal::dark().warn.rgba(), 0xFFCCA700u);
        QCOMPARE(Pal::light().bar.rgba(), 0xFFF8F8F8u);
        QCOMPARE(Pal::light().ok.rgba(), 0xFF0B6B0Bu);
        QCOMPARE(Pal::light().info.rgba(), 0xFF005FB8u);
    }

    void lerpMixesEveryComponent()
    {
        QCOMPARE(Pal::dark().lerp(Pal::light(), 0.0), Pal::dark());
        QCOMPARE(Pal::dark().lerp(Pal::light(), 1.0), Pal::light());
        const Pal half = Pal::dark().lerp(Pal::light(), 0.5);
        // 0x1F and 0xFF meet at 0x8F.
        QCOMPARE(half.bg.rgba(), 0xFF8F8F8Fu);
        QCOMPARE(lerpColor(QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 0.5), QColor(128, 128, 128, 128));
    }

    void widgetOutsideAnyThemeGetsTheDarkPalette()
    {
        QWidget loose;
        QCOMPARE(Pal::of(&loose), Pal::dark());
    }

    void switchFadesToTheLastChosenTheme()
    {
        AppState state;
        QWidget root;
        auto *theme = new ThemeController(state, &root);
        auto *label = new ToneLabel(QStringLiteral("x"), &Pal::textMuted, uiFont(11));
        (new QVBoxLayout(&root))->addWidget(label);
        root.show();
        QCOMPARE(label->palette().color(QPalette::WindowText), Pal::dark().textMuted);

        QSignalSpy steps(theme, &ThemeController::palChanged);
        state.setDark(false);
        state.setDark(true);
        state.setDark(false);
        QTRY_COMPARE_WITH_TIMEOUT(theme->pal(), Pal::light(), 3000);
        QVERIFY(steps.size() >= 2); // it faded through intermediate palettes
        QVERIFY(!theme->dark());
        QCOMPARE(QApplication::palette().color(QPalette::Window), Pal::light().bg);
        QCOMPARE(label->palette().color(QPalette::WindowText), Pal::light().textMuted);
        QCOMPARE(Pal::of(label), Pal::light());
    }

    void otherChangesLeaveTheThemeAlone()
    {
        AppState state;
        QWidget root;
        auto *theme = new ThemeController(state, &root);
        QSignalSpy steps(theme, &ThemeController::palChanged);
        state.touch();
        state.addSys(QStringLiteral("line"));
        state.notifyListeners();
        settleRefreshes();
        QVERIFY(steps.isEmpty());
    }

    void monospaceFontIsTheCjkFamily()
    {
        QCOMPARE(monoFamily(), QStringLiteral("Noto Sans Mono CJK SC"));
        const TextStyle log = monoLog();
        QCOMPARE(QFontInfo(log.font).family(), QStringLiteral("Noto Sans Mono CJK SC"));
        QCOMPARE(QFontInfo(log.font).pixelSize(), 12);
        QCOMPARE(log.rowHeight(), 12 * 1.4);
        // Qt keeps letter spacing in 1/64 pixel steps.
        QVERIFY(qAbs(monoSmall().font.letterSpacing() - 0.15) <= 1.0 / 64);
        QCOMPARE(monoSmall().sized(10.5).rowHeight(), 10.5 * 1.2);
    }
};

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
