// Renders the send panel in the window, the quick command and auto-reply
// dialogs and their edit forms offscreen in both themes, and writes the PNGs
// to a temporary folder for a visual check.
#include "host/app_window.h"
#include "session/workspace.h"
#include "session/app_state.h"
#include "ui/dialogs/auto_reply_dialog.h"
#include "ui/dialogs/edit_form.h"
#include "ui/dialogs/quick_send_dialog.h"
#include "ui/right_panel.h"

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>

namespace {

void save(QWidget *widget, const QTemporaryDir &dir, const QString &name, bool dark)
{
    const QString path = dir.filePath(name + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    widget->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

template <typename Dialog> void saveDialogAndForm(AppWindow &window, AppState &state, const QTemporaryDir &dir,
                                                  const QString &name, bool dark, std::optional<int> editIndex)
{
    auto *dialog = new Dialog(state, &window.page());
    dialog->present();
    QTest::qWait(150);
    save(dialog, dir, name, dark);
    dialog->edit(editIndex);
    QTest::qWait(150);
    auto *form = dialog->template findChild<EditForm *>();
    save(form, dir, name + QStringLiteral("_form"), dark);
    form->close();
    dialog->close();
    QTest::qWait(50);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    dir.setAutoRemove(false);

    for (const bool dark : {true, false}) {
        Workspace workspace;
        AppState &state = workspace.session(0);
        state.settings.app.dark = dark;
        state.settings.send.sendText = QStringLiteral("AT+VER?\\r\\n");
        state.settings.send.txCrc = CrcMode::crc16Modbus;
        state.settings.send.crcPlacement = CrcPlacement::insert;
        state.settings.send.crcOffset = 2;
        state.settings.send.lineEnding = LineEnding::crlf;
        state.settings.quickCommands.append({QStringLiteral("读保持寄存器"), QStringLiteral("01 03 00 00 00 0A C5 CD"), true,
                                    true, 500});
        state.settings.autoReplies.append({QStringLiteral("AT+STATUS?"), QStringLiteral("OK\\r\\n"), true, false, MatchMode::contains, false});
        AppWindow window(workspace);
        window.open();
        window.window().resize(1440, 900);
        QTest::qWait(300);
        save(&window.page(), dir, QStringLiteral("home"), dark);
        save(window.page().rightPanel()->sendArea(), dir, QStringLiteral("send_panel"), dark);

        // A file under way to a loopback peer that reads nothing, so it stays under way.
        QTcpServer peer;
        peer.listen(QHostAddress::LocalHost);
        state.settings.channel = ChannelKind::tcpClient;
        state.settings.network.host = QStringLiteral("127.0.0.1");
        state.settings.network.port = peer.serverPort();
        state.toggleConnection();
        if (!QTest::qWaitFor([&] { return state.connected && peer.hasPendingConnections(); })) {
            std::fprintf(stderr, "the loopback peer was not reached\n");
            return 1;
        }
        QTcpSocket *reader = peer.nextPendingConnection();
        reader->setReadBufferSize(1);
        QTemporaryFile file;
        file.open();
        file.write(QByteArray(64 * 1024 * 1024, 'x'));
        file.flush();
        state.sendFile(file.fileName());
        QTest::qWait(300);
        save(window.page().rightPanel()->sendArea(), dir, QStringLiteral("send_panel_file"), dark);
        state.toggleConnection();
        QTest::qWait(100);

        saveDialogAndForm<QuickSendDialog>(window, state, dir, QStringLiteral("quick_send"), dark, 4);
        saveDialogAndForm<AutoReplyDialog>(window, state, dir, QStringLiteral("auto_reply"), dark, std::nullopt);
    }
    return 0;
}
