// Renders the channel panel offscreen for every channel tab (serial with a few
// ports, TCP client, TCP server with two loopback clients, UDP) and the local
// network card, in both themes, and writes the PNGs to a temporary folder for
// a visual check. Also measures what the panel costs the event loop while the
// session announces a flood of changes: the cost of one announcement, and of
// one refresh of the whole panel.
#include "config/config_file.h"
#include "session/app_state.h"
#include "transport/tcp_server_link.h"
#include "ui/home_page.h"
#include "ui/refresh_gate.h"
#include "ui/left_panel.h"
#include "ui/local_net_card.h"
#include "ui/tabs/port_dropdown.h"
#include "ui/tabs/serial_tab.h"
#include "ui/window_channel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPromise>
#include <QDir>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

QList<SerialPortInfo> samplePorts()
{
    SerialPortInfo usbBridge{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("CP2102 USB to UART Bridge Controller"),
                             PortSource::system, true, QStringLiteral("CP2102 USB to UART Bridge Controller"),
                             QStringLiteral("Silicon Labs"), QStringLiteral("0001"), QStringLiteral("10C4:EA60"),
                             QStringLiteral("/dev/ttyUSB0"), 0x10C4, 0xEA60};
    SerialPortInfo builtIn{QStringLiteral("/dev/ttyS1"), QStringLiteral("/dev/ttyS1"), PortSource::system, true,
                           QStringLiteral("/dev/ttyS1"), {}, {}, {}, QStringLiteral("/dev/ttyS1"), 0, 0};
    SerialPortInfo otg{QStringLiteral("usb:1a86:7523"), QStringLiteral("CH340 Serial"), PortSource::usb, true,
                       QStringLiteral("CH340 Serial"), QStringLiteral("QinHeng"), {}, QStringLiteral("1A86:7523"),
                       {}, 0x1A86, 0x7523};
    SerialPortInfo node{QStringLiteral("/dev/ttyHS0"), QStringLiteral("ttyHS0"), PortSource::root, true,
                        QStringLiteral("root 设备节点"), {}, {}, {}, QStringLiteral("/dev/ttyHS0"), 0, 0};
    return {usbBridge, builtIn, otg, node};
}

void feedNetwork(AppState &state)
{
    state.interfaceProbe = [] {
        return QList<NetIface>{{QStringLiteral("Ethernet"), QStringLiteral("192.168.1.20")},
                               {QStringLiteral("vEthernet (WSL)"), QStringLiteral("172.20.0.1")},
                               {QStringLiteral("docker0"), QStringLiteral("172.17.0.1")}};
    };
    state.gatewayProbe = [] { return QtFuture::makeReadyFuture(std::optional<QString>(QStringLiteral("192.168.1.1"))); };
    state.publicIp = QStringLiteral("203.0.113.7");
}

// Microseconds per change announcement while the panel is shown (refreshes
// coalesce, so most announcements only find the refresh already due), and per
// refresh of the whole panel.
std::pair<double, double> measureRefresh(AppState &state)
{
    constexpr int announcements = 100000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < announcements; ++i)
        state.notifyListeners();
    const double perAnnouncement = static_cast<double>(clock.nsecsElapsed()) / 1000.0 / announcements;

    constexpr int refreshes = 50;
    qint64 refreshNs = 0;
    for (int i = 0; i < refreshes; ++i) {
        QCoreApplication::processEvents();
        state.rxBytes += 100;
        state.notifyListeners();
        // Past the refresh's frame, without running the loop, so that the
        // next pass of the loop runs exactly the due refreshes.
        QThread::msleep(RefreshGate::frameMs + 4);
        clock.restart();
        QCoreApplication::processEvents();
        refreshNs += clock.nsecsElapsed();
    }
    return {perAnnouncement, static_cast<double>(refreshNs) / 1000.0 / refreshes};
}

void save(const QTemporaryDir &dir, QWidget *widget, const QString &name)
{
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    widget->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("QUORVIX_HOME", home.path().toUtf8());
    // A public-address request, should one start, goes nowhere but loopback.
    qputenv("QUORVIX_IP_ENDPOINTS", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    dir.setAutoRemove(false);

    const QList<std::pair<ChannelKind, QString>> channels{{ChannelKind::serial, QStringLiteral("serial")},
                                                          {ChannelKind::tcpClient, QStringLiteral("tcp_client")},
                                                          {ChannelKind::tcpServer, QStringLiteral("tcp_server")},
                                                          {ChannelKind::udp, QStringLiteral("udp")}};
    for (const bool dark : {true, false}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const auto &[kind, name] : channels) {
            // Each picture starts from the defaults, not from what the last one saved.
            QFile::remove(ConfigStore::defaultPath());
            AppState state;
            state.portScan = [] { return QtFuture::makeReadyFuture(PortScanResult{samplePorts(), {}}); };
            feedNetwork(state);
            state.settings.app.dark = dark;
            state.settings.channel = kind;
            state.settings.network.heartbeat = true;
            state.settings.network.udpMulticast = true;
            state.settings.network.serverBind = QStringLiteral("127.0.0.1");
            state.settings.network.serverPort = 0;
            WindowChannel window;
            HomePage page(state, window);
            page.resize(1440, 900);
            page.show();
            QTest::qWait(200);

            std::vector<std::unique_ptr<QTcpSocket>> clients;
            if (kind == ChannelKind::tcpServer) {
                state.toggleConnection();
                if (!QTest::qWaitFor([&] { return state.connected; }, 3000))
                    std::printf("server did not open\n");
                const quint16 port = qobject_cast<TcpServerLink *>(state.link())->boundPort();
                for (int i = 0; i < 2; ++i) {
                    auto client = std::make_unique<QTcpSocket>();
                    client->connectToHost(QHostAddress::LocalHost, port);
                    client->waitForConnected(3000);
                    client->write("hello from client");
                    clients.push_back(std::move(client));
                }
                if (!QTest::qWaitFor([&] { return state.clients().size() == 2; }, 3000))
                    std::printf("clients did not arrive\n");
                state.settings.network.serverTarget = state.clients().first().peer;
                state.sendNow(QStringLiteral("hi"));
                QTest::qWait(200);
                state.notifyListeners();
            }
            if (kind == ChannelKind::serial)
                state.dirty = true;
            state.notifyListeners();
            QTest::qWait(250);

            auto *panel = page.findChild<LeftPanel *>();
            save(dir, &page, QStringLiteral("page_%1_%2").arg(name, theme));
            save(dir, panel, QStringLiteral("panel_%1_%2").arg(name, theme));
            // The whole tab, also what lies below the scrolling area's fold.
            QWidget *tab = panel->tab();
            tab->resize(panel->width() - 2 * LeftPanel::tabSideSpace, tab->sizeHint().height());
            save(dir, tab, QStringLiteral("tab_%1_%2").arg(name, theme));
            if (kind == ChannelKind::tcpClient)
                save(dir, tab->findChild<LocalNetCard *>(), QStringLiteral("net_card_%1").arg(theme));
            if (dark) {
                const auto [announce, refresh] = measureRefresh(state);
                std::printf("%s window: %.3f us per change announcement, %.0f us per refresh\n", qPrintable(name),
                            announce, refresh);
            }
            if (kind == ChannelKind::serial) {
                // The opened port list with every kind of source.
                auto *box = tab->findChild<PortDropdown *>();
                box->showPopup();
                QTest::qWait(150);
                save(dir, box->view()->window(), QStringLiteral("port_list_%1").arg(theme));
                box->hidePopup();
            }
            if (kind == ChannelKind::tcpServer)
                state.closeLink(true);
            QTest::qWait(50);
        }

        // The serial tab with nothing found, while a scan runs.
        QFile::remove(ConfigStore::defaultPath());
        AppState state;
        auto held = std::make_shared<QPromise<PortScanResult>>();
        state.portScan = [held] {
            held->start();
            return held->future();
        };
        feedNetwork(state);
        state.settings.app.dark = dark;
        WindowChannel window;
        HomePage page(state, window);
        page.resize(1440, 900);
        page.show();
        QTest::qWait(250);
        auto *panel = page.findChild<LeftPanel *>();
        save(dir, panel, QStringLiteral("panel_serial_scanning_%1").arg(theme));
        held->addResult(PortScanResult{});
        held->finish();
        QTest::qWait(250);
        save(dir, panel, QStringLiteral("panel_serial_empty_%1").arg(theme));
        state.setChannel(ChannelKind::ble);
        QTest::qWait(250);
        save(dir, panel, QStringLiteral("panel_ble_%1").arg(theme));
    }
    return 0;
}
