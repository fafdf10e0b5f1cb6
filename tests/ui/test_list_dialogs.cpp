// The quick command and auto-reply dialogs: their tiles, their edit forms and
// what those store, and what a command's "发送" puts on the wire.
#include "session/app_state.h"
#include "support/refresh_wait.h"
#include "support/loopback_session.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/num_box.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/auto_reply_dialog.h"
#include "ui/dialogs/edit_form.h"
#include "ui/dialogs/quick_send_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

QPushButton *buttonIn(const QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text && button->isVisibleTo(parent))
            return button;
    }
    return nullptr;
}

QList<IconAction *> actionsIn(const QWidget *parent, const QString &toolTip)
{
    QList<IconAction *> found;
    for (IconAction *action : parent->findChildren<IconAction *>()) {
        if (action->toolTip() == toolTip && action->isVisibleTo(parent))
            found << action;
    }
    return found;
}

ChipButton *chipIn(const QWidget *parent, const QString &label)
{
    for (ChipButton *chip : parent->findChildren<ChipButton *>()) {
        if (chip->label() == label)
            return chip;
    }
    return nullptr;
}

QLabel *labelNamed(const QWidget *parent, const QString &text)
{
    for (QLabel *label : parent->findChildren<QLabel *>()) {
        if (label->text() == text && label->isVisibleTo(parent))
            return label;
    }
    return nullptr;
}

QStringList labelTexts(const QWidget *parent)
{
    QStringList texts;
    for (QLabel *label : parent->findChildren<QLabel *>()) {
        if (label->isVisibleTo(parent))
            texts << label->text();
    }
    return texts;
}

// A list dialog of type `Dialog` over a window, on a session that may be
// connected to a loopback peer.
template <typename Dialog> struct DialogFixture {
    LoopbackSession link;
    AppState &state = link.state;
    QWidget window;
    Dialog *dialog = nullptr;

    void show()
    {
        window.resize(1000, 800);
        window.show();
        dialog = new Dialog(state, &window);
        dialog->present();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }
    // Lets the list follow a change of the session.
    static void settle() { settleRefreshes(); }
    EditForm *openForm(std::optional<int> index)
    {
        dialog->edit(index);
        return dialog->template findChild<EditForm *>();
    }
    static void fill(EditForm *form, const char *field, const QString &text)
    {
        QLineEdit *editor = form->findChild<AppInput *>(QLatin1String(field))->editor();
        editor->selectAll();
        editor->insert(text);
    }
    static void confirm(EditForm *form) { QTest::mouseClick(buttonIn(form, QStringLiteral("确定")), Qt::LeftButton); }
};

using Commands = DialogFixture<QuickSendDialog>;
using Rules = DialogFixture<AutoReplyDialog>;

} // namespace

class TestListDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void commandTilesShowNameDataAndTags()
    {
        Commands f;
        f.state.settings.quickCommands = {{u"读寄存器"_qs, u"01 03"_qs, true, true, 1000}, {u"AT"_qs, u"AT\\r\\n"_qs}};
        f.show();
        const QStringList texts = labelTexts(f.dialog);
        for (const QString &expected : {u"快捷指令"_qs, u"读寄存器"_qs, u"HEX"_qs, u"循环 1000ms"_qs, u"AT"_qs,
                                        u"支持命名、HEX、循环发送"_qs})
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        // Only the first command is hex and loops.
        QCOMPARE(texts.count(u"HEX"_qs), 1);
        QCOMPARE(actionsIn(f.dialog, u"开始循环"_qs).size(), 1);
        QCOMPARE(actionsIn(f.dialog, u"编辑"_qs).size(), 2);
    }

    void newCommandName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blank") << QString() << u"未命名"_qs;
        QTest::newRow("white space only") << u"   "_qs << u"未命名"_qs;
        QTest::newRow("leading blanks kept") << u"  版本"_qs << u"  版本"_qs;
    }
    void newCommandName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Commands f;
        f.show();
        const auto before = f.state.settings.quickCommands.size();
        EditForm *form = f.openForm(std::nullopt);
        QVERIFY(labelTexts(form).contains(u"新增快捷指令"_qs));
        f.fill(form, "name", typed);
        f.fill(form, "data", u" AT\\r\\n "_qs);
        f.confirm(form);
        QCOMPARE(f.state.settings.quickCommands.size(), before + 1);
        const QuickCommand added = f.state.settings.quickCommands.last();
        QCOMPARE(added, (QuickCommand{stored, u" AT\\r\\n "_qs, false, false, 1000}));
        QVERIFY(f.state.dirty);
        f.settle();
        QVERIFY(labelTexts(f.dialog).contains(stored));
    }

    void addedEntryIsScrolledIntoView()
    {
        Commands f;
        f.state.settings.quickCommands.clear();
        for (int i = 0; i < 12; ++i)
            f.state.settings.quickCommands << QuickCommand{u"cmd "_qs + QString::number(i), u"AT"_qs, false, false, 1000};
        f.show();
        auto *scroller = f.dialog->findChild<QScrollArea *>();
        QTRY_VERIFY(scroller->verticalScrollBar()->maximum() > 0);
        QCOMPARE(scroller->verticalScrollBar()->value(), 0);

        EditForm *form = f.openForm(std::nullopt);
        f.fill(form, "name", u"新加的指令"_qs);
        f.confirm(form);
        QCOMPARE(f.state.settings.quickCommands.size(), 13);
        QLabel *added = nullptr;
        QTRY_VERIFY((added = labelNamed(f.dialog, u"新加的指令"_qs)));
        const auto inView = [&] {
            const QRect area(added->mapTo(scroller->viewport(), QPoint()), added->size());
            return scroller->viewport()->rect().contains(area);
        };
        QTRY_VERIFY(inView());
    }

    void editingCommandFlagsAndInterval()
    {
        Commands f;
        f.state.settings.quickCommands = {{u"a"_qs, u"1"_qs, false, false, 3000}};
        f.show();
        EditForm *form = f.openForm(0);
        QVERIFY(labelTexts(form).contains(u"编辑快捷指令"_qs));
        auto *interval = form->findChild<NumBox *>(QStringLiteral("interval"));
        QVERIFY(!interval->isVisibleTo(form));
        QTest::mouseClick(chipIn(form, u"循环发送"_qs), Qt::LeftButton);
        QVERIFY(interval->isVisibleTo(form));
        QCOMPARE(interval->editor()->text(), u"3000"_qs);
        interval->editor()->selectAll();
        QTest::keyClicks(interval->editor(), u"250"_qs);
        QTest::mouseClick(chipIn(form, u"HEX"_qs), Qt::LeftButton);
        f.confirm(form);
        QCOMPARE(f.state.settings.quickCommands.at(0), (QuickCommand{u"a"_qs, u"1"_qs, true, true, 250}));
    }

    void cancelledFormChangesNothing()
    {
        Commands f;
        f.show();
        const QList<QuickCommand> before = f.state.settings.quickCommands;
        EditForm *form = f.openForm(0);
        f.fill(form, "name", u"x"_qs);
        QTest::mouseClick(chipIn(form, u"HEX"_qs), Qt::LeftButton);
        QTest::mouseClick(buttonIn(form, u"取消"_qs), Qt::LeftButton);
        QCOMPARE(f.state.settings.quickCommands, before);
        QVERIFY(!f.state.dirty);
    }

    void deletingTheLastEntryShowsTheEmptyNote()
    {
        Commands commands;
        commands.state.settings.quickCommands = {{u"only"_qs, u"x"_qs}};
        commands.show();
        auto *note = commands.dialog->findChild<QLabel *>(QStringLiteral("emptyNote"));
        QVERIFY(!note->isVisibleTo(commands.dialog));
        QTest::mouseClick(actionsIn(commands.dialog, u"删除"_qs).first(), Qt::LeftButton);
        QVERIFY(commands.state.settings.quickCommands.isEmpty());
        commands.settle();
        QVERIFY(note->isVisibleTo(commands.dialog));
        QCOMPARE(note->text(), u"还没有快捷指令，点右上角「新增」。"_qs);
        QVERIFY(actionsIn(commands.dialog, u"删除"_qs).isEmpty());

        Rules rules;
        rules.show();
        QTest::mouseClick(actionsIn(rules.dialog, u"删除"_qs).first(), Qt::LeftButton);
        rules.settle();
        note = rules.dialog->findChild<QLabel *>(QStringLiteral("emptyNote"));
        QVERIFY(note->isVisibleTo(rules.dialog));
        QCOMPARE(note->text(), u"还没有规则，点右上角「新增」。"_qs);
    }

    void commandSendFollowsTheGlobalHexMode_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("commandHex");
        QTest::addColumn<bool>("globalHex");
        QTest::addColumn<LineEnding>("ending");
        QTest::addColumn<QByteArray>("expected");
        // Expanded CR LF are white space to the hex reader.
        QTest::newRow("text command, hex mode") << u"AA 55\\r\\n"_qs << false << true << LineEnding::none
                                                << QByteArray::fromHex("AA55");
        // Unexpanded escapes are the hex reader's own 0D 0A.
        QTest::newRow("hex command, hex mode") << u"AA 55\\r\\n"_qs << true << true << LineEnding::none
                                               << QByteArray::fromHex("AA550D0A");
        QTest::newRow("hex command, text mode") << u"AA\\r\\n"_qs << true << false << LineEnding::lf
                                                << QByteArray("AA\r\n\n");
        QTest::newRow("text command, text mode") << u"AT\\r\\n"_qs << false << false << LineEnding::none
                                                 << QByteArray("AT\r\n");
    }
    void commandSendFollowsTheGlobalHexMode()
    {
        QFETCH(QString, data);
        QFETCH(bool, commandHex);
        QFETCH(bool, globalHex);
        QFETCH(LineEnding, ending);
        QFETCH(QByteArray, expected);
        Commands f;
        QVERIFY(f.link.open());
        f.link.collect();
        f.state.settings.quickCommands = {{u"c"_qs, data, commandHex, false, 1000}};
        f.state.settings.send.hexSend = globalHex;
        f.state.settings.send.lineEnding = ending;
        f.show();
        QTest::mouseClick(buttonIn(f.dialog, u"发送"_qs), Qt::LeftButton);
        QCOMPARE(f.link.receive(expected.size()), expected);
        QCOMPARE(f.link.settle(), expected);
        QVERIFY(f.dialog->isVisible());
    }

    void commandSendWithoutChannelKeepsTheDialog()
    {
        Commands f;
        f.show();
        QTest::mouseClick(buttonIn(f.dialog, u"发送"_qs), Qt::LeftButton);
        QVERIFY(f.dialog->isVisible());
        QVERIFY(hasSysLine(f.state, u"未连接，无法发送"_qs));
    }

    void loopToggleOnTheTile()
    {
        Commands f;
        QVERIFY(f.link.open());
        f.link.collect();
        f.state.settings.quickCommands = {{u"tick"_qs, u"T"_qs, false, true, 30}};
        f.show();
        QTest::mouseClick(actionsIn(f.dialog, u"开始循环"_qs).first(), Qt::LeftButton);
        QVERIFY(f.state.isQuickLoopRunning(0));
        QTRY_VERIFY(f.link.received.count('T') >= 2);
        QTRY_COMPARE(actionsIn(f.dialog, u"停止循环"_qs).size(), 1);
        QTest::mouseClick(actionsIn(f.dialog, u"停止循环"_qs).first(), Qt::LeftButton);
        QVERIFY(!f.state.isQuickLoopRunning(0));
        QTRY_COMPARE(actionsIn(f.dialog, u"开始循环"_qs).size(), 1);
    }

    void newRuleDefaults()
    {
        Rules f;
        f.state.settings.autoReplies.clear();
        f.show();
        EditForm *form = f.openForm(std::nullopt);
        QVERIFY(labelTexts(form).contains(u"新增应答规则"_qs));
        QVERIFY(chipIn(form, u"精确相等"_qs)->isSelected());
        QVERIFY(!chipIn(form, u"匹配 HEX"_qs)->isSelected());
        f.confirm(form);
        QCOMPARE(f.state.settings.autoReplies, (QList<AutoReplyRule>{{QString(), QString(), false, false, true, true}}));
    }

    void editingADisabledRuleKeepsItDisabled()
    {
        Rules f;
        f.state.settings.autoReplies = {{u"PING"_qs, u"PONG"_qs, false, false, true, false}};
        f.show();
        EditForm *form = f.openForm(0);
        QVERIFY(labelTexts(form).contains(u"编辑应答规则"_qs));
        f.fill(form, "match", u"OK"_qs);
        QTest::mouseClick(chipIn(form, u"精确相等"_qs), Qt::LeftButton);
        QTest::mouseClick(chipIn(form, u"回复 HEX"_qs), Qt::LeftButton);
        f.confirm(form);
        QCOMPARE(f.state.settings.autoReplies.at(0), (AutoReplyRule{u"OK"_qs, u"PONG"_qs, false, true, false, false}));
        f.settle();
        QVERIFY(labelTexts(f.dialog).contains(u"包含"_qs));
    }

    void ruleSwitchTogglesEnabled()
    {
        Rules f;
        f.show();
        QVERIFY(labelTexts(f.dialog).contains(u"等于"_qs));
        QTest::mouseClick(f.dialog->template findChild<MiniSwitch *>(), Qt::LeftButton);
        QVERIFY(!f.state.settings.autoReplies.at(0).enabled);
        QVERIFY(f.state.dirty);
        f.settle();
        QVERIFY(!f.dialog->template findChild<MiniSwitch *>()->isChecked());
    }
};

QTEST_MAIN(TestListDialogs)
#include "test_list_dialogs.moc"
