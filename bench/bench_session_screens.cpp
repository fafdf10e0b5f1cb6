// Pictures of a window with two, four and eight sessions, wide and narrow,
// dark and light: bench_session_screens [folder] [zh|en]. One session is
// open on a loopback TCP server with a peer feeding it, so the strip shows an
// open session's colour and rate beside idle ones.
#include "host/app_window.h"
#include "screenshot_folder.h"
#include "session/app_state.h"
#include "session/workspace.h"
#include "transport/tcp_server_link.h"

#include <QApplication>
#include <QTcpSocket>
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
        }
    }
    return 0;
}
