#pragma once

#include "session/app_state.h"
#include "support/session_fixture.h"
#include "ui/theme/theme_controller.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// Known interfaces and gateway in place of the machine's; set right after the
// session is built, they answer its start-up refresh.
inline void feedNet(AppState &state, const QList<NetIface> &found,
                    const std::optional<QString> &gateway = QStringLiteral("192.168.1.1"))
{
    state.interfaceProbe = [found] { return found; };
    state.gatewayProbe = [gateway] { return QtFuture::makeReadyFuture(gateway); };
}

inline const QList<NetIface> &sampleInterfaces()
{
    static const QList<NetIface> found{{QStringLiteral("Ethernet"), QStringLiteral("192.168.1.20")},
                                       {QStringLiteral("vEthernet (WSL)"), QStringLiteral("172.20.0.1")}};
    return found;
}

// Public-address requests of this process go to a loopback port nobody
// serves, unless a test points them at its own local server.
inline void keepPublicIpOnLoopback()
{
    qputenv("QUORVIX_IP_ENDPOINTS", "http://127.0.0.1:9");
}

// A session whose probes see the given ports and interfaces, never the machine's.
struct UiSession {
    AppState state;

    explicit UiSession(const QList<SerialPortInfo> &ports = {}, const QList<NetIface> &found = sampleInterfaces())
    {
        scanFinds(state, ports);
        feedNet(state, found);
    }
};

// `content` in a window of its own, themed by the session as the main window is.
class ThemedWindow : public QWidget {
public:
    ThemedWindow(AppState &state, QWidget *content, QSize size = {360, 1200})
    {
        new ThemeController(state, this);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(content);
        resize(size);
        show();
        QVERIFY(QTest::qWaitForWindowExposed(this));
    }
};

// A port record as the scanner makes it.
inline SerialPortInfo portInfo(const QString &name, const QString &displayName, PortSource source = PortSource::system,
                               const QString &vidPid = {}, const QString &serialNumber = {})
{
    SerialPortInfo port;
    port.name = name;
    port.displayName = displayName;
    port.source = source;
    port.description = displayName;
    port.manufacturer = QStringLiteral("Silicon Labs");
    port.serialNumber = serialNumber;
    port.vidPid = vidPid;
    port.path = name;
    return port;
}
