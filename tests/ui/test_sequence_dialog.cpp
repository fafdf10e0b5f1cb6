// The sequence editor: sequences and steps added, edited, moved and deleted
// straight into the session; a regular expression that does not compile is
// refused with its error; "运行" starts the run, and the send panel's strip
// shows it and stops it.
#include "session/app_state.h"
#include "session/sequence_runner.h"
#include "support/loopback_session.h"
#include "support/number_entry.h"
#include "ui/controls/app_button.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/num_box.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/sequence_dialog.h"
#include "ui/send/send_panel.h"
#include "ui/send/sequence_strip.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

QPushButton *buttonIn(const QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

void choose(MiniDropdown *dropdown, int value)
{
    Q_EMIT dropdown->activated(dropdown->findData(value));
}

void type(AppInput *input, const QString &text)
{
    QLineEdit *editor = input->editor();
    editor->selectAll();
    editor->insert(text);
}

struct DialogBench {
    LoopbackSession link;
    AppState &state = link.state;
    QWidget window;
    SequenceDialog *dialog = nullptr;

    void show()
    {
        window.resize(1000, 800);
        window.show();
        dialog = new SequenceDialog(state, &window);
        dialog->present();
    }
    template <typename T> T *field(const char *name) const { return dialog->findChild<T *>(QLatin1String(name)); }
    void click(const QString &text) const { QTest::mouseClick(buttonIn(dialog, text), Qt::LeftButton); }
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < dialog->stepList()->count(); ++i)
            texts << dialog->stepList()->item(i)->text();
        return texts;
    }
};

} // namespace

class TestSequenceDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void buildsASequenceStepByStep()
    {
        DialogBench b;
        b.show();
        b.click(u"新建序列"_qs);
        QCOMPARE(b.state.settings.sequences.size(), 1);
        type(b.field<AppInput>("name"), u"上电"_qs);
        b.click(u"添加步骤"_qs);
        type(b.field<AppInput>("text"), u"AT\\r\\n"_qs);
        b.click(u"添加步骤"_qs);
        choose(b.field<MiniDropdown>("kind"), static_cast<int>(StepKind::expect));
        type(b.field<AppInput>("text"), u"OK"_qs);
        enterNumber(b.field<NumBox>("ms"), u"500"_qs);
        b.click(u"添加步骤"_qs);
        choose(b.field<MiniDropdown>("kind"), static_cast<int>(StepKind::note));
        type(b.field<AppInput>("text"), u"完成"_qs);

        QCOMPARE(b.state.settings.sequences.at(0).name, u"上电"_qs);
        const QList<SequenceStep> steps = b.state.settings.sequences.at(0).steps;
        QCOMPARE(steps.size(), 3);
        QCOMPARE(steps.at(0), (SequenceStep{StepKind::send, u"AT\\r\\n"_qs}));
        QCOMPARE(steps.at(1).kind, StepKind::expect);
        QCOMPARE(steps.at(1).text, u"OK"_qs);
        QCOMPARE(steps.at(1).ms, 500);
        QCOMPARE(b.rows().at(1), u"2. 期望 包含「OK」500 ms 内，否则停止"_qs);
        QVERIFY(b.state.dirty);

        b.click(u"上移"_qs);
        QCOMPARE(b.state.settings.sequences.at(0).steps.at(1).kind, StepKind::note);
        b.dialog->stepList()->setCurrentRow(0);
        b.click(u"删除步骤"_qs);
        QCOMPARE(b.state.settings.sequences.at(0).steps.size(), 2);
        QCOMPARE(b.state.settings.sequences.at(0).steps.at(0).kind, StepKind::note);
    }

    void brokenRegexIsRefusedWithItsError()
    {
        DialogBench b;
        b.state.settings.sequences = {{u"s"_qs, {{StepKind::expect, u"OK"_qs, false, MatchMode::regex}}}};
        b.show();
        type(b.field<AppInput>("text"), u"(OK"_qs);
        auto *problem = b.field<ToneLabel>("problem");
        QVERIFY(problem->isVisibleTo(b.dialog));
        QVERIFY2(problem->text().startsWith(u"正则表达式有误"_qs), qPrintable(problem->text()));
        QCOMPARE(b.state.settings.sequences.at(0).steps.at(0).text, u"OK"_qs);
        type(b.field<AppInput>("text"), u"(OK)"_qs);
        QVERIFY(!problem->isVisibleTo(b.dialog));
        QCOMPARE(b.state.settings.sequences.at(0).steps.at(0).text, u"(OK)"_qs);
    }

    void runStartsOnlyOnAnOpenChannelAndTheStripStopsIt()
    {
        DialogBench b;
        SendPanel panel(b.state);
        panel.resize(900, 220);
        panel.show();
        auto *strip = panel.findChild<SequenceStrip *>(u"sequenceStrip"_qs);
        QVERIFY(!strip->isVisibleTo(&panel));
        SequenceStep wait{StepKind::wait};
        wait.ms = 60000;
        b.state.settings.sequences = {{u"慢"_qs, {{StepKind::send, u"AT\\r\\n"_qs}, wait}}};
        b.show();
        auto *run = b.field<AppButton>("run");
        QVERIFY(!run->isEnabled());

        QVERIFY(b.link.open());
        QTRY_VERIFY(run->isEnabled());
        QTest::mouseClick(run, Qt::LeftButton);
        QVERIFY(b.state.sequenceRunner().running());
        QTRY_VERIFY(strip->isVisibleTo(&panel));
        QTRY_COMPARE(strip->texts(), (QStringList{u"慢"_qs, u"步骤 2/2"_qs, u"通过 0 · 失败 0"_qs}));

        QTest::mouseClick(strip->stopButton(), Qt::LeftButton);
        QVERIFY(!b.state.sequenceRunner().running());
        QTRY_VERIFY(!strip->isVisibleTo(&panel));
    }
};

QTEST_MAIN(TestSequenceDialog)
#include "test_sequence_dialog.moc"
