// Renders the main window offscreen in both themes at 660 (the least), 800,
// 1000, 1440 and 1920 wide with both checksums chosen (the widest option rows);
// at 660, 800 and 1440 the TCP server with clients that left, the log paused
// beside the plot and a notice showing; and the BLE tab in
// a channel-panel column of the narrowest width (288) while scanning and while
// connected with its services browsed, and writes the PNGs to a temporary
// folder for a visual check, or to the folder given as the first argument, in
// the language given as the second ("zh" or "en").
#include "ble/gatt_catalog.h"
#include "host/app_window.h"
#include "session/workspace.h"
#include "screenshot_folder.h"
#include "session/app_state.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/surface.h"
#include "ui/home_page.h"
#include "ui/status_bar.h"
#include "ui/tabs/ble_tab.h"
#include "ui/theme/theme_controller.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

constexpr int columnWidth = 288;

BleDevice device(const QString &id, const QString &name, int rssi, bool connectable, const QStringList &services = {})
{
    BleDevice d;
    d.id = id;
    d.name = name;
    d.rssi = rssi;
    d.connectable = connectable;
    d.services = services;
    return d;
}

void scanned(AppState &state)
{
    state.bleScanning = true;
    state.settings.ble.serviceFilter = QStringLiteral("6E400001");
    state.bleDevices = {
        device(QStringLiteral("C4:7C:8D:6A:12:34"), QStringLiteral("Z-Sensor"), -52, true,
               {QStringLiteral("6E400001-B5A3-F393-E0A9-E50E24DCCA9E")}),
        device(QStringLiteral("E8:31:CD:00:7A:02"), QStringLiteral("HM-10 透传模块"), -68, true,
               {QStringLiteral("0x180F"), QStringLiteral("0xFFE0")}),
        device(QStringLiteral("F0:11:22:33:44:55"), QStringLiteral("（未命名）"), -75, false),
        device(QStringLiteral("D2:AA:BB:CC:DD:EE"), QStringLiteral("Beacon-With-A-Rather-Long-Advertised-Name"), -88,
               false),
    };
}

void connectedWithServices(AppState &state)
{
    scanned(state);
    state.bleScanning = false;
    state.selectedDevice = state.bleDevices.first();
    state.connected = true;
    state.settings.ble.mtu = 246.6;
    using P = GattProperty;
    const QList<GattService> services{
        {QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb"),
         {{QStringLiteral("00002a19-0000-1000-8000-00805f9b34fb"), {P::read, P::notify}}}},
        {QStringLiteral("6e400001-b5a3-f393-e0a9-e50e24dcca9e"),
         {{QStringLiteral("6e400002-b5a3-f393-e0a9-e50e24dcca9e"), {P::write, P::writeNoResponse}},
          {QStringLiteral("6e400003-b5a3-f393-e0a9-e50e24dcca9e"), {P::notify}}}},
    };
    for (const GattService &service : services)
        state.bleServices << GattCatalog::mapBleService(service);
    GattCatalog::pickBleChannels(state.bleServices, state.txChar, state.rxChar);
}

void capture(const QDir &dir, const QString &name, bool dark, const std::function<void(AppState &)> &setUp)
{
    AppState state;
    state.settings.app.dark = dark;
    setUp(state);
    Surface column(&Pal::bar);
    new ThemeController(state, &column);
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(10, 0, 10, 14);
    auto *tab = new BleTab(state);
    layout->addWidget(tab);
    column.show();
    QTest::qWait(300);
    // As high as the content needs at this width, as in the panel's scroller.
    column.resize(columnWidth, column.heightForWidth(columnWidth));
    QTest::qWait(50);
    const QString path =
        dir.filePath(QStringLiteral("ble_%1_%2.png").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light")));
    column.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir dir = screenshotFolder();

    const auto home = [&dir](const QString &name, bool dark, QSize size, const std::function<void(AppState &)> &setUp,
                             const std::function<void(HomePage &)> &shown = {}) {
        Workspace workspace;
        AppState &state = workspace.session(0);
        state.settings.app.dark = dark;
        state.txBytes = 1234;
        state.rxBytes = 56789;
        state.rxRate = 2150;
        setUp(state);
        AppWindow window(workspace);
        window.open();
        window.window().resize(size);
        if (shown)
            shown(window.page());
        QTest::qWait(300);
        const QString path = dir.filePath(QStringLiteral("%1_%2_%3x%4.png")
                                              .arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                              .arg(size.width())
                                              .arg(size.height()));
        window.window().grab().save(path);
        std::printf("%s\n", qPrintable(path));
        return path;
    };
    const auto bothChecksums = [](AppState &state) {
        state.settings.send.txCrc = CrcMode::crc16Modbus;
        state.settings.send.crcPlacement = CrcPlacement::insert;
        state.settings.receive.rxCrc = CrcMode::crc16Modbus;
    };

    const auto serverBesideThePlot = [](AppState &state) {
        state.settings.channel = ChannelKind::tcpServer;
        state.settings.app.showSourcePrefix = true;
        state.settings.receive.plotShown = true;
        state.settings.receive.plotBeside = true;
        state.paused = true;
        const QDateTime since = QDateTime::currentDateTime().addSecs(-90);
        state.departedClients = {{QStringLiteral("127.0.0.1:50412"), since, 1290, 64},
                                 {QStringLiteral("127.0.0.1:50398"), since.addSecs(-30), 1, 0}};
        for (int i = 0; i < 12; ++i) {
            state.addRx(QStringLiteral("temp=%1 hum=%2").arg(21.5 + i * 0.25).arg(40 + i % 3).toUtf8(),
                        QStringLiteral("127.0.0.1:50412"));
        }
    };

    for (const bool dark : {true, false}) {
        for (const QSize size : {QSize(660, 560), QSize(800, 600), QSize(1440, 900)}) {
            home(QStringLiteral("home_server_plot"), dark, size, serverBesideThePlot, [](HomePage &page) {
                showSnackBar(&page, QCoreApplication::translate("ReceivePanel", "已导出 %n 行到 %1", nullptr, 12)
                                        .arg(QStringLiteral("/home/user/quorvix-log.txt")));
            });
        }
        for (const QSize size : {QSize(660, 560), QSize(800, 900), QSize(1000, 900), QSize(1440, 900), QSize(1920, 1080)}) {
            const QString path = home(QStringLiteral("home"), dark, size, bothChecksums);
            // The bars at full detail, for a closer look at text and icons.
            QImage page(path);
            page.copy(0, 0, size.width(), 40).save(QString(path).replace(QStringLiteral("home_"), QStringLiteral("top_bar_")));
            page.copy(0, size.height() - 24, size.width(), 24)
                .save(QString(path).replace(QStringLiteral("home_"), QStringLiteral("status_bar_")));
        }
        // The channel panel at its narrowest, scrolling.
        home(QStringLiteral("home_ble"), dark, QSize(1000, 700), [](AppState &state) {
            connectedWithServices(state);
            state.settings.channel = ChannelKind::ble;
        });
        capture(dir, QStringLiteral("scanning"), dark, scanned);
        capture(dir, QStringLiteral("connected"), dark, connectedWithServices);
    }
    return 0;
}
