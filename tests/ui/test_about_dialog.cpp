// The about box: the product line, the technology chips (shown, not pressable),
// the configuration path, and closing.
#include "support/session_fixture.h"

#include "session/app_state.h"
#include "ui/app_info.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/about_dialog.h"

#include <QPushButton>
#include <QTest>

// Opens the about box over a window, compares its labels and chips with the AppState and
// AboutDialog::technologies(), then closes it through its own button. The dialog is looked up
// among the window's children and held in a QPointer, so the last check can see it destroyed.
class TestAboutDialog : public QObject {
    Q_OBJECT

    static QStringList labelTexts(const QWidget *dialog)
    {
        QStringList texts;
        for (const ToneLabel *label : dialog->findChildren<ToneLabel *>())
            texts << label->text();
        return texts;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function, ahead of the AppState the test builds.
    void init() { forgetSavedConfig(); }

    void showsProductTechnologiesAndConfigPath()
    {
        AppState state;
        QWidget window;
        window.resize(1200, 900);
        window.show();
        showAboutDialogCustom(&window, state);
        QPointer<AboutDialog> dialog = window.findChild<AboutDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->width(), AboutDialog::maxWidth);

        const QStringList texts = labelTexts(dialog);
        QVERIFY(texts.contains(u"Quorvix"_qs));
        QVERIFY(texts.contains(u"多平台通讯调试工具 · "_qs + appVersion()));
        QVERIFY(texts.contains(state.configPath));

        QStringList chips;
        for (const ChipButton *chip : dialog->findChildren<ChipButton *>()) {
            chips << chip->label();
            QVERIFY(!chip->isEnabled());
            QVERIFY(!chip->isSelected());
        }
        // List comparison is ordered, so the chips must be found in the same order as
        // technologies() gives them.
        QCOMPARE(chips, AboutDialog::technologies());
        QCOMPARE(chips.size(), 7);
        QVERIFY(chips.contains(u"libserialport"_qs));
        QVERIFY(std::any_of(chips.begin(), chips.end(), [](const QString &c) { return c.startsWith(u"xml 配置"_qs); }));

        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == u"关闭"_qs)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        // The dialog need not be gone when the click returns; the event loop gets up to five
        // seconds to delete it.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 5000);
    }
};

QTEST_MAIN(TestAboutDialog)
#include "test_about_dialog.moc"
