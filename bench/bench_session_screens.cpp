// Pictures of a window with two, four and eight sessions, wide and narrow,
// dark and light: bench_session_screens [folder] [zh|en]. One session is
// open on a loopback TCP server with a peer feeding it, so the strip shows an
// open session's colour and rate beside idle ones.
#include "host/app_window.h"
#include "screenshot_folder.h"
#include "session/app_state.h"
#include "session/workspace.h"
#include "transport/tcp_server_link.h"
#include "ui/dialogs/bridge_dialog.h"
#include "ui/merged_window.h"
#include "ui/session_strip.h"
#include "ui/controls/icon_action.h"

#include <QPainter>

#include <QApplication>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void setUp(AppState &state, int index)
{
    Settings &settings = state.settings;
    switch (index % 4) {
    case 0:
        settings.channel = ChannelKind::serial;
        settings.serialChoice.selectedPort = QStringLiteral("/dev/ttyUSB%1").arg(index / 4);
        settings.serial.baud = 115200;
        break;
    case 1:
        settings.channel = ChannelKind::tcpServer;
        settings.network.serverBind = QStringLiteral("127.0.0.1");
        settings.network.serverPort = 0;
        break;
    case 2:
        settings.channel = ChannelKind::tcpClient;
        settings.network.host = QStringLiteral("127.0.0.1");
        settings.network.port = 9000 + index;
        break;
    case 3:
        settings.channel = ChannelKind::udp;
        settings.network.udpLocalPort = QStringLiteral("0");
        settings.network.udpHost = QStringLiteral("127.0.0.1");
        break;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir dir = screenshotFolder();
    for (const bool dark : {true, false}) {
        for (const int count : {2, 4, 8}) {
            // A window of its own each time: config.xml would otherwise bring the last one's sessions back.
            QTemporaryDir home;
            qputenv("QUORVIX_HOME", home.path().toLocal8Bit());
            Workspace workspace;
            workspace.session(0).setDark(dark);
            setUp(workspace.session(0), 0);
            for (int i = 1; i < count; ++i)
                setUp(*workspace.add(), i);
            workspace.rename(count - 1, QStringLiteral("网关 Modbus 口"));
            // The TCP server session opens on a free loopback port; a peer feeds it.
            AppState &server = workspace.session(1);
            server.toggleConnection();
            if (!QTest::qWaitFor([&] { return server.connected; }, 3000))
                std::fprintf(stderr, "the server session did not open\n");
            QTcpSocket peer;
            if (const auto *link = qobject_cast<const TcpServerLink *>(server.link()))
                peer.connectToHost(QHostAddress::LocalHost, link->boundPort());
            QTimer feed;
            QObject::connect(&feed, &QTimer::timeout, &peer, [&peer] { peer.write(QByteArray(2048, 'x')); });
            feed.start(100);
            AppWindow window(workspace);
            window.open();
            for (const int width : {1440, 1000}) {
                window.window().resize(width, 900);
                QTest::qWait(1300);
                const QString path = dir.filePath(QStringLiteral("sessions_%1_%2_%3.png")
                                                      .arg(count)
                                                      .arg(width)
                                                      .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
                window.window().grab().save(path);
                std::printf("%s\n", qPrintable(path));
            }
            if (count != 4)
                continue;
            // The bridge dialog over the window, with a bridge into the fed server.
            workspace.bridge(1, 2, BridgeDirection::both);
            window.workspaceWindow().sessionStrip()->bridgeAction()->click();
            QTest::qWait(1200);
            const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
            const QString bridgePath = dir.filePath(QStringLiteral("bridge_dialog_%1.png").arg(suffix));
            QPixmap scene = window.window().grab();
            if (auto *dialog = window.window().findChild<BridgeDialog *>()) {
                QPainter painter(&scene);
                painter.drawPixmap(dialog->geometry().topLeft() - window.window().geometry().topLeft(), dialog->grab());
                painter.end();
                dialog->close();
            }
            scene.save(bridgePath);
            std::printf("%s\n", qPrintable(bridgePath));
            // The merged view of the sessions, rows of two of them interleaved.
            for (int i = 0; i < 6; ++i)
                workspace.session(i % 2 == 0 ? 0 : 3).addRx(QByteArray("T=23.") + QByteArray::number(i) + "\r\n", std::nullopt);
            window.workspaceWindow().showMerged();
            QTest::qWait(600);
            const QString mergedPath = dir.filePath(QStringLiteral("merged_%1.png").arg(suffix));
            window.workspaceWindow().mergedWindow()->grab().save(mergedPath);
            window.workspaceWindow().mergedWindow()->close();
            std::printf("%s\n", qPrintable(mergedPath));
        }
    }
    return 0;
}
