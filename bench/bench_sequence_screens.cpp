// Renders the sequence editor with a sample sequence and the send panel with a
// sequence running (against a loopback peer that stays silent, so the run sits
// on its expect), in both themes, and writes the PNGs to a temporary folder or
// to the folder given as the first argument, in the language given as the
// second ("zh" or "en").
#include "screenshot_folder.h"
#include "session/app_state.h"
#include "session/sequence_runner.h"
#include "ui/controls/surface.h"
#include "ui/dialogs/auto_reply_dialog.h"
#include "ui/dialogs/sequence_dialog.h"
#include "ui/send/send_panel.h"
#include "ui/theme/theme_controller.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

namespace {

Sequence sample()
{
    SequenceStep set{StepKind::setVar};
    set.variable = QStringLiteral("n");
    SequenceStep expect{StepKind::expect, QStringLiteral("^OK"), false, MatchMode::regex, 500, FailAction::jump, 5};
    SequenceStep add{StepKind::addVar};
    add.variable = QStringLiteral("n");
    add.value = 1;
    SequenceStep repeat{StepKind::repeat};
    repeat.target = 1;
    repeat.times = 100;
    SequenceStep wait{StepKind::wait};
    wait.ms = 200;
    return {QStringLiteral("上电自检"),
            {set, {StepKind::send, QStringLiteral("AT+ID=${n:04X}\\r\\n")}, expect, add, repeat,
             {StepKind::note, QStringLiteral("设备无应答")}, wait}};
}

void save(QWidget &widget, const QDir &dir, const QString &name, bool dark)
{
    const QString path =
        dir.filePath(QStringLiteral("%1_%2.png").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light")));
    widget.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir dir = screenshotFolder();

    for (const bool dark : {true, false}) {
        QTcpServer silent;
        silent.listen(QHostAddress::LocalHost);
        AppState state;
        state.settings.app.autoSave = false;
        state.settings.app.dark = dark;
        state.settings.sequences = {sample()};
        state.settings.autoReplies << AutoReplyRule{QStringLiteral("^SET (\\w+)=(\\d+)$"), QStringLiteral("ACK \\1 \\2"),
                                           false, false, MatchMode::regex, true, 50}
                          << AutoReplyRule{QStringLiteral("AA 55 ?? 0D"), QStringLiteral("AA 55 00"), true, true,
                                           MatchMode::startsWith, true};
        state.settings.channel = ChannelKind::tcpClient;
        state.settings.network.host = QStringLiteral("127.0.0.1");
        state.settings.network.port = silent.serverPort();
        state.toggleConnection();
        QTest::qWaitFor([&] { return state.connected; }, 5000);

        Surface window(&Pal::bg);
        new ThemeController(state, &window);
        window.resize(1100, 760);
        window.show();
        auto *editor = new SequenceDialog(state, &window);
        editor->present();
        editor->stepList()->setCurrentRow(2);
        QTest::qWait(300);
        save(*editor, dir, QStringLiteral("sequence_editor"), dark);
        editor->close();

        auto *rules = new AutoReplyDialog(state, &window);
        rules->present();
        QTest::qWait(200);
        save(*rules, dir, QStringLiteral("auto_reply_rules"), dark);
        rules->edit(0);
        QTest::qWait(300);
        if (QWidget *form = rules->findChild<QDialog *>())
            save(*form, dir, QStringLiteral("auto_reply_form"), dark);
        rules->close();

        Surface column(&Pal::bar);
        new ThemeController(state, &column);
        auto *layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SendPanel(state));
        column.resize(900, 230);
        column.show();
        state.sequenceRunner().start(state.settings.sequences.first());
        QTest::qWait(400);
        save(column, dir, QStringLiteral("sequence_running"), dark);
        state.sequenceRunner().stop();
    }
    return 0;
}
