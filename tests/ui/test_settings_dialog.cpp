// The settings dialog: each control writes its session field and marks the
// configuration unsaved, the log length slider's steps and limits, saving and
// restoring, the log folder picker, and how the top bar opens it.
#include "support/session_fixture.h"
#include "support/widget_lookup.h"

#include "session/app_state.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/edit_form.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/home_page.h"
#include "ui/top_bar.h"
#include "ui/window_channel.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QDateTime saveTime(QDate(2024, 5, 1), QTime(9, 30, 15));

// A session whose settings dialog is open over a window.
struct OpenSettings {
    AppState state;
    QWidget window;
    QPointer<SettingsDialog> dialog;

    explicit OpenSettings(const std::function<void(AppState &)> &prepare = {})
    {
        state.clock = [] { return saveTime; };
        if (prepare)
            prepare(state);
        window.resize(1200, 900);
        window.show();
        showSettingsDialog(&window, state);
        dialog = window.findChild<SettingsDialog *>();
    }
    // What the dialog shows once the session's change has reached it.
    QString shown(const char *name) const { return dialog->findChild<ToneLabel *>(QLatin1String(name))->text(); }
    void click(const QString &text) const
    {
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            auto *chip = qobject_cast<ChipButton *>(button);
            if (button->text() == text || (chip && chip->label() == text)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        QFAIL(qPrintable(u"no button "_qs + text));
    }
    MiniSwitch *toggle(const char *name) const { return dialog->findChild<MiniSwitch *>(QLatin1String(name)); }
    QSlider *slider() const { return dialog->findChild<QSlider *>(); }
};

} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void themeChipSwitchesOnlyToTheOtherTheme_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<bool>("startDark");
        QTest::addColumn<bool>("changes");
        QTest::newRow("light from dark") << u"浅色 Light Modern"_qs << true << true;
        QTest::newRow("dark from light") << u"深色 Dark Modern"_qs << false << true;
        QTest::newRow("dark again") << u"深色 Dark Modern"_qs << true << false;
        QTest::newRow("light again") << u"浅色 Light Modern"_qs << false << false;
    }

    void themeChipSwitchesOnlyToTheOtherTheme()
    {
        QFETCH(QString, chip);
        QFETCH(bool, startDark);
        QFETCH(bool, changes);
        OpenSettings open([&](AppState &state) { state.settings.app.dark = startDark; });
        const int revision = open.state.themeRevision;
        open.click(chip);
        QCOMPARE(open.state.settings.app.dark, changes ? !startDark : startDark);
        QCOMPARE(open.state.themeRevision, revision + (changes ? 1 : 0));
        QCOMPARE(open.state.dirty, changes);
        QCOMPARE(open.state.autoSaveTimer().isActive(), changes);
    }

    void switchesWriteTheirSetting_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("auto-save") << QByteArray("autoSave");
        QTest::newRow("source prefix") << QByteArray("showSourcePrefix");
        QTest::newRow("log to file") << QByteArray("logToFile");
    }

    void switchesWriteTheirSetting()
    {
        QFETCH(QByteArray, name);
        OpenSettings open;
        const QHash<QByteArray, bool Settings::App::*> fields{{"autoSave", &Settings::App::autoSave},
                                                              {"showSourcePrefix", &Settings::App::showSourcePrefix},
                                                              {"logToFile", &Settings::App::logToFile}};
        bool &field = open.state.settings.app.*fields.value(name);
        const bool before = field;
        MiniSwitch *toggle = open.toggle(name.constData());
        QCOMPARE(toggle->isChecked(), before);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(field, !before);
        QVERIFY(open.state.dirty);
        QTRY_COMPARE_WITH_TIMEOUT(toggle->isChecked(), !before, 5000);
    }

    void autoSaveOffStillMarksDirtyButSavesNoMore()
    {
        OpenSettings open;
        open.state.settings.app.maxLines = 30000;
        open.state.touch(); // an earlier change: its save is on its way
        QTest::mouseClick(open.toggle("autoSave"), Qt::LeftButton);
        QVERIFY(!open.state.settings.app.autoSave);
        QVERIFY(open.state.dirty);
        // The save scheduled before still happens, and stores auto-save off.
        QTRY_VERIFY_WITH_TIMEOUT(!open.state.dirty, 5000);
        QVERIFY(QFile(open.state.configPath).exists());
        QFile saved(open.state.configPath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("autoSave=\"0\""));

        QTest::mouseClick(open.toggle("showSourcePrefix"), Qt::LeftButton);
        QVERIFY(open.state.dirty);
        QVERIFY(!open.state.autoSaveTimer().isActive());
        QTest::qWait(2 * AppState::autoSaveDelayMs);
        QVERIFY(open.state.dirty);
        open.click(u"立即保存"_qs);
        QVERIFY(!open.state.dirty);
    }

    void sliderStoresWholeSteps_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("stored");
        QTest::newRow("lowest end") << 5000 << 5000;
        QTest::newRow("just below a half step") << 7499 << 5000;
        QTest::newRow("half step rounds up") << 7500 << 10000;
        QTest::newRow("another half step") << 52500 << 55000;
        QTest::newRow("on a step") << 45000 << 45000;
        QTest::newRow("near the top") << 97500 << 100000;
        QTest::newRow("highest end") << 100000 << 100000;
    }

    void sliderStoresWholeSteps()
    {
        QFETCH(int, position);
        QFETCH(int, stored);
        OpenSettings open;
        QCOMPARE(open.slider()->minimum(), SettingsDialog::maxLinesMin);
        QCOMPARE(open.slider()->maximum(), SettingsDialog::maxLinesMax);
        open.slider()->setValue(position);
        QCOMPARE(open.state.settings.app.maxLines, stored);
        QVERIFY(open.state.dirty);
        QTRY_COMPARE_WITH_TIMEOUT(open.shown("maxLines"), QString::number(stored), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(open.slider()->value(), stored, 5000);
    }

    void storedLengthOutsideTheRangeIsShownAsItIs_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("sliderAt");
        QTest::newRow("below") << 200 << 5000;
        QTest::newRow("above") << 250000 << 100000;
    }

    void storedLengthOutsideTheRangeIsShownAsItIs()
    {
        QFETCH(int, stored);
        QFETCH(int, sliderAt);
        OpenSettings open([&](AppState &state) { state.settings.app.maxLines = stored; });
        QCOMPARE(open.shown("maxLines"), QString::number(stored));
        QCOMPARE(open.slider()->value(), sliderAt);
        QCOMPARE(open.state.settings.app.maxLines, stored);
        QVERIFY(!open.state.dirty);
        open.slider()->setValue(60000);
        QCOMPARE(open.state.settings.app.maxLines, 60000);
    }

    void emptyLogFolderShowsNotSet()
    {
        OpenSettings open;
        auto *field = open.dialog->findChild<AppInput *>();
        QVERIFY(!field->isEnabled());
        QCOMPARE(field->text(), u"（未设置）"_qs);
        open.state.settings.app.logDir = u"/var/log/quorvix"_qs;
        open.state.touch();
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), u"/var/log/quorvix"_qs, 5000);
    }

    void chooseFolderStoresThePickedFolder_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("picked") << true;
        QTest::newRow("cancelled") << false;
    }

    void chooseFolderStoresThePickedFolder()
    {
        QFETCH(bool, accept);
        QTemporaryDir folder;
        OpenSettings open;
        // The picker is modal: answer it once it is up.
        QTimer::singleShot(0, &open.window, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()), 5000);
            auto *picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!accept) {
                picker->reject();
                return;
            }
            picker->setDirectory(folder.path());
            picker->selectFile(folder.path());
            static_cast<QDialog *>(picker)->accept(); // QFileDialog::accept checks the choice
        });
        open.click(u"选择"_qs);
        QCOMPARE(open.state.settings.app.logDir, accept ? folder.path() : QString());
        QCOMPARE(open.state.dirty, accept);
    }

    // The running screens keep their language; a notice in the chosen one
    // says that the next start shows it.
    void englishIsStoredForTheNextStart()
    {
        OpenSettings open;
        auto *language = open.dialog->findChild<MiniDropdown *>();
        QCOMPARE(language->currentText(), u"简体中文"_qs);
        Q_EMIT language->activated(language->findData(u"en"_qs));
        QCOMPARE(open.state.settings.app.language, u"en"_qs);
        QVERIFY(open.state.dirty);
        QTRY_COMPARE_WITH_TIMEOUT(language->currentText(), u"English"_qs, 5000);
        const auto *notice = open.window.findChild<SnackBar *>();
        QVERIFY(notice);
        QCOMPARE(notice->text(), u"Quorvix will show English after it starts again."_qs);
        QCOMPARE(open.shown("saveStatus"), u"尚未保存"_qs);
        open.click(u"保存"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(open.dialog.isNull(), 5000);
        QFile saved(open.state.configPath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("language=\"en\""));
        QCOMPARE(open.state.lastSaved, u"09:30:15"_qs);
    }

    void saveNowKeepsTheDialogOpen()
    {
        OpenSettings open;
        open.state.touch();
        open.click(u"立即保存"_qs);
        QVERIFY(!open.state.dirty);
        QTRY_COMPARE_WITH_TIMEOUT(open.shown("saveStatus"), u"上次保存 09:30:15"_qs, 5000);
        QVERIFY(open.dialog && open.dialog->isVisible());
    }

    void closeLeavesTheSettingsUnsaved()
    {
        OpenSettings open;
        open.state.touch();
        open.click(u"关闭"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(open.dialog.isNull(), 5000);
        QVERIFY(open.state.dirty);
        QVERIFY(!open.state.lastSaved);
    }

    void restoreDefaultsAsksFirst()
    {
        OpenSettings open([](AppState &state) {
            state.settings.app.maxLines = 50000;
            state.settings.app.dark = false;
            state.settings.app.language = u"en"_qs;
        });
        const auto confirmation = [&open] {
            open.click(u"恢复默认"_qs);
            return QPointer<EditForm>(open.dialog->findChild<EditForm *>(u"confirmRestore"_qs));
        };
        // Cancelled: nothing is restored.
        QPointer<EditForm> form = confirmation();
        QVERIFY(form);
        QTRY_VERIFY(form->isVisible());
        QCOMPARE(open.state.settings.app.maxLines, 50000);
        QTest::mouseClick(buttonWithText(form, u"取消"_qs), Qt::LeftButton);
        QTRY_VERIFY(form.isNull());
        QCOMPARE(open.state.settings.app.maxLines, 50000);
        QVERIFY(!open.state.settings.app.dark);

        form = confirmation();
        QVERIFY(form);
        QTest::mouseClick(buttonWithText(form, u"确定"_qs), Qt::LeftButton);
        QCOMPARE(open.state.settings.app.maxLines, 20000);
        QVERIFY(open.state.settings.app.dark);
        QCOMPARE(open.state.settings.app.language, u"zh"_qs);
        QVERIFY(open.state.dirty);
        QTRY_COMPARE_WITH_TIMEOUT(open.shown("maxLines"), u"20000"_qs, 5000);
        QVERIFY(open.dialog->isVisible());
    }

    void copyPathPutsThePathOnTheClipboard()
    {
        OpenSettings open;
        QApplication::clipboard()->clear();
        open.click(u"复制路径"_qs);
        QCOMPARE(QApplication::clipboard()->text(), open.state.configPath);
        auto *notice = open.window.findChild<SnackBar *>();
        QVERIFY(notice);
        QCOMPARE(notice->text(), u"配置路径已复制"_qs);
    }

    void topBarOpensSettingsAndAbout_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("dialogClass");
        QTest::newRow("settings") << u"设置"_qs << QByteArray("SettingsDialog");
        QTest::newRow("about") << u"关于"_qs << QByteArray("AboutDialog");
    }

    void topBarOpensSettingsAndAbout()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, dialogClass);
        AppState state;
        WindowChannel channel;
        HomePage page(state, channel);
        page.resize(1440, 900);
        page.show();
        for (QAbstractButton *button : page.topBar()->findChildren<QAbstractButton *>()) {
            if (button->toolTip() == action)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        auto *dialog = page.findChild<AppDialog *>();
        QVERIFY(dialog);
        QCOMPARE(QByteArray(dialog->metaObject()->className()), dialogClass);
        QVERIFY(dialog->isVisible());
        dialog->close();
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
