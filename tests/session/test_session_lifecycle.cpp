#include "session/app_state.h"
#include "support/abortive_close.h"
#include "support/link_states.h"
#include "support/loopback_session.h"
#include "support/session_fixture.h"
#include "support/stalled_listener.h"
#include "transport/tcp_client_link.h"
#include "transport/udp_link.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

class TestSessionLifecycle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void startsIdleWithTheReadyLine()
    {
        AppState state;
        QCOMPARE(state.status, QStringLiteral("未连接"));
        QVERIFY(!state.connected);
        QVERIFY(!state.link());
        QCOMPARE(sysTexts(state),
                 QStringList{QStringLiteral("就绪 · 选择端口后点击「打开端口」，或切到 BLE / 网络通道")});
        QCOMPARE(state.settings.quickCommands.size(), 4);
        QCOMPARE(state.settings.quickCommands.at(3).intervalMs, 3000);
        QCOMPARE(state.settings.autoReplies.size(), 1);
        QVERIFY(!state.statsTimer().isActive() && !state.heartbeatTimer().isActive());
    }

    void opensTicksStatsAndCloses()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        AppState state;
        useTcpClient(state, server.serverPort());

        QCOMPARE(state.toggleConnection(), ToggleResult::opening);
        QCOMPARE(state.status, QStringLiteral("打开中…"));
        QTRY_VERIFY(state.connected);
        QCOMPARE(state.status, QStringLiteral("已打开"));
        QVERIFY(hasSysLine(state, QStringLiteral("已打开 TCP 127.0.0.1:%1").arg(server.serverPort())));
        QVERIFY(state.statsTimer().isActive());
        QCOMPARE(state.statsTimer().interval(), 1000);

        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket *peer = server.nextPendingConnection();
        peer->write(QByteArray(1500, 'x'));
        // One frame carries all 1500 bytes, so the tick after it reports them all.
        QTRY_COMPARE(state.rxBytes, 1500);
        QTRY_COMPARE_WITH_TIMEOUT(state.rxRate, 1500.0, 3000);

        QCOMPARE(state.toggleConnection(), ToggleResult::closing);
        QTRY_VERIFY(!state.link());
        QCOMPARE(state.status, QStringLiteral("未连接"));
        QVERIFY(hasSysLine(state, QStringLiteral("已关闭 TCP 客户端")));
        QVERIFY(!state.statsTimer().isActive());
    }

    void rateIsTheBytesOfTheLastSecond()
    {
        AppState state;
        state.startStats();
        state.rxBytes = 1500;
        QSignalSpy ticks(&state.statsTimer(), &QTimer::timeout);
        QVERIFY(ticks.wait(3000));
        QCOMPARE(state.rxRate, 1500.0);
        QVERIFY(ticks.wait(3000));
        QCOMPARE(state.rxRate, 0.0);
        state.clearLogs();
        QCOMPARE(state.rxRate, 0.0);
    }

    void refusedOpenLeavesIdle()
    {
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        AppState state;
        useTcpClient(state, closedPort);
        state.toggleConnection();
        QTRY_VERIFY(hasSysLineStartingWith(state, QStringLiteral("打开失败：")));
        const QString failure = sysTexts(state).last();
        QVERIFY2(failure.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(failure));
        QTRY_COMPARE(state.status, QStringLiteral("未连接"));
        QVERIFY(!state.connected);
        QVERIFY(!state.link());
        QVERIFY(!state.statsTimer().isActive());
    }

    void peerCloseThenOnePressReopens()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        AppState state;
        useTcpClient(state, server.serverPort());
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        QTRY_VERIFY(server.hasPendingConnections());
        server.nextPendingConnection()->close();

        QTRY_COMPARE(state.status, QStringLiteral("连接已断开"));
        QVERIFY(!state.connected);
        QVERIFY(state.linkLost);
        QVERIFY(hasSysLine(state, QStringLiteral("TCP 127.0.0.1:%1 已断开").arg(server.serverPort())));
        QVERIFY(state.link());

        QCOMPARE(state.toggleConnection(), ToggleResult::opening);
        QTRY_VERIFY(state.connected);
        QVERIFY(!state.linkLost);
        QTRY_VERIFY(server.hasPendingConnections());
        // The dropped link went quietly: no close line between the drop and the new open.
        const QStringList lines = sysTexts(state);
        QCOMPARE(lines.last(), QStringLiteral("已打开 TCP 127.0.0.1:%1").arg(server.serverPort()));
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("TCP 127.0.0.1:%1 已断开").arg(server.serverPort()));
    }

    void peerResetIsAFailure()
    {
        LoopbackSession session;
        QVERIFY(session.open());
        QVERIFY(resetOnClose(*session.peer));
        session.peer->close();

        AppState &state = session.state;
        const QString label = QStringLiteral("TCP 127.0.0.1:%1").arg(session.server.serverPort());
        QTRY_COMPARE(state.status, QStringLiteral("连接异常"));
        QVERIFY(!state.connected);
        QVERIFY(hasSysLine(state, label + QStringLiteral(" 连接异常")));
        QVERIFY(!hasSysLine(state, label + QStringLiteral(" 已断开")));
    }

    void secondToggleDuringOpenIsIgnored()
    {
        StalledListener stalled; // the first open hangs until its time-out
        AppState state;
        useTcpClient(state, stalled.port());
        state.settings.network.timeoutMs = 400;
        state.toggleConnection();
        QCOMPARE(state.toggleConnection(), ToggleResult::opening);
        QCOMPARE(state.toggleConnection(), ToggleResult::opening);
        QTRY_COMPARE(state.status, QStringLiteral("未连接"));
        QCOMPARE(sysTexts(state).filter(QStringLiteral("打开失败：")),
                 QStringList{QStringLiteral("打开失败：Connection timed out")});
        QVERIFY(!state.link());
    }

    // A TCP client open hangs; the user switches to UDP and opens that at
    // once; then the old open ends late, by connecting or by its time-out.
    void aLateOpenOfAnOldChannelChangesNothing_data()
    {
        QTest::addColumn<bool>("connects");
        QTest::newRow("connects late") << true;
        QTest::newRow("times out") << false;
    }
    void aLateOpenOfAnOldChannelChangesNothing()
    {
        QFETCH(bool, connects);
        StalledListener stalled;
        QUdpSocket udpPeer;
        QVERIFY(udpPeer.bind(QHostAddress::LocalHost, 0));
        AppState state;
        useTcpClient(state, stalled.port());
        state.settings.network.timeoutMs = connects ? 30000 : 300;
        state.settings.network.udpHost = QStringLiteral("127.0.0.1");
        state.settings.network.udpPort = udpPeer.localPort();
        state.toggleConnection();
        const QPointer<TcpClientLink> late = state.findChild<TcpClientLink *>();
        QVERIFY(late);
        QSignalSpy lateStates(late.data(), &BaseLink::stateChanged);

        state.setChannel(ChannelKind::udp);
        QCOMPARE(state.toggleConnection(), ToggleResult::opening);
        QTRY_VERIFY(state.connected);
        QVERIFY(qobject_cast<UdpLink *>(state.link()));

        if (connects)
            stalled.acceptLate();
        QTRY_VERIFY_WITH_TIMEOUT(late.isNull(), 20000);
        QCOMPARE(statesOf(lateStates).contains(LinkState::open), connects);
        QVERIFY(qobject_cast<UdpLink *>(state.link()));
        QVERIFY(state.connected);
        QCOMPARE(state.status, QStringLiteral("已打开"));
        QCOMPARE(sysTexts(state).filter(QRegularExpression(QStringLiteral("^(已打开|打开失败)"))),
                 QStringList{QStringLiteral("已打开 UDP 127.0.0.1:%1").arg(udpPeer.localPort())});
        state.sendNow(QStringLiteral("ping"));
        QTRY_VERIFY(udpPeer.hasPendingDatagrams());
        QCOMPARE(udpPeer.receiveDatagram().data(), QByteArray("ping"));
    }

    void disposeDuringAnOpenLeavesTheLateEndAlone()
    {
        StalledListener stalled;
        AppState state;
        useTcpClient(state, stalled.port());
        state.settings.network.timeoutMs = 30000;
        state.toggleConnection();
        const QPointer<TcpClientLink> late = state.findChild<TcpClientLink *>();
        QVERIFY(late);
        QSignalSpy lateStates(late.data(), &BaseLink::stateChanged);
        QSignalSpy changes(&state, &AppState::changed);

        state.dispose();
        stalled.acceptLate();
        QTRY_VERIFY_WITH_TIMEOUT(late.isNull(), 20000);
        QVERIFY(statesOf(lateStates).contains(LinkState::open));
        QVERIFY(!state.link() && !state.connected);
        QVERIFY(!hasSysLineStartingWith(state, QStringLiteral("已打开")));
        QVERIFY(!state.statsTimer().isActive());
        QCOMPARE(changes.size(), 0);
    }

    void destroyingTheSessionDuringAnOpenTakesTheOpenAlong()
    {
        StalledListener stalled;
        auto state = std::make_unique<AppState>();
        useTcpClient(*state, stalled.port());
        state->toggleConnection();
        const QPointer<TcpClientLink> pending = state->findChild<TcpClientLink *>();
        QVERIFY(pending);
        // The open's end used to run on the session being destroyed (and
        // tripped Qt's context check in debug builds).
        state.reset();
        QVERIFY(pending.isNull());
        QCoreApplication::sendPostedEvents();
    }

    void heartbeatPeriodIsClamped_data()
    {
        QTest::addColumn<int>("configured");
        QTest::addColumn<int>("period");
        QTest::newRow("too short") << 200 << 1000;
        QTest::newRow("in range") << 5000 << 5000;
        QTest::newRow("15 minutes") << 15 * 60 * 1000 << 600000;
    }
    void heartbeatPeriodIsClamped()
    {
        QFETCH(int, configured);
        QFETCH(int, period);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        AppState state;
        useTcpClient(state, server.serverPort());
        state.settings.network.heartbeat = true;
        state.settings.network.heartbeatMs = configured;
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        QVERIFY(state.heartbeatTimer().isActive());
        QCOMPARE(state.heartbeatTimer().interval(), period);
        state.closeLink();
        QVERIFY(!state.heartbeatTimer().isActive());
    }

    void heartbeatSendsTheStoredText()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        AppState state;
        useTcpClient(state, server.serverPort());
        state.settings.network.heartbeat = true;
        state.settings.network.heartbeatMs = 1000;
        state.settings.send.sendText = QStringLiteral("HB");
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket *peer = server.nextPendingConnection();
        QTRY_VERIFY_WITH_TIMEOUT(peer->bytesAvailable() >= 4, 5000);
        QCOMPARE(peer->read(4), QByteArray("HBHB"));
    }

    void heartbeatOnlyForTheTcpClientAndOnlyFromTheNextOpen()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        AppState state;
        useTcpClient(state, server.serverPort());
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        state.settings.network.heartbeat = true;
        QTest::qWait(50);
        QVERIFY(!state.heartbeatTimer().isActive());
    }

    void serialWithoutPortFailsWithStateError()
    {
        AppState state;
        scanFinds(state);
        state.toggleConnection();
        QTRY_COMPARE(state.status, QStringLiteral("未连接"));
        QVERIFY(hasSysLine(state, QStringLiteral("打开失败：Bad state: 未选择端口")));
        QVERIFY(!state.connected);
    }

    void aTypedPathThatIsNoPortSaysWhat()
    {
        QTemporaryDir scratch;
        const QString file = scratch.filePath(QStringLiteral("notes.txt"));
        QFile(file).open(QIODevice::WriteOnly);
        for (const auto &[path, reason] : {std::pair(file, QStringLiteral("Not a serial device")),
                                           std::pair(scratch.filePath(QStringLiteral("gone")),
                                                     QStringLiteral("No such file or directory"))}) {
            AppState state;
            scanFinds(state);
            state.selectPort(path);
            state.toggleConnection();
            QTRY_COMPARE(state.status, QStringLiteral("未连接"));
            QVERIFY2(hasSysLine(state, QStringLiteral("打开失败：") + path + QStringLiteral("：") + reason),
                     qPrintable(sysTexts(state).join(u'\n')));
        }
    }

    void bleWithoutDeviceAsksForOne()
    {
        AppState state;
        state.settings.channel = ChannelKind::ble;
        state.toggleConnection();
        QCOMPARE(sysTexts(state).last(), QStringLiteral("请先扫描并选择 BLE 设备"));
        QCOMPARE(state.status, QStringLiteral("未连接"));
    }

    void setChannelSwitchesAndClosesQuietly()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        AppState state;
        useTcpClient(state, server.serverPort());

        QSignalSpy changes(&state, &AppState::changed);
        state.setChannel(ChannelKind::tcpClient);
        QVERIFY(!state.dirty);
        QCOMPARE(changes.size(), 0);

        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        state.setChannel(ChannelKind::udp);
        QCOMPARE(state.settings.channel, ChannelKind::udp);
        QVERIFY(!state.connected);
        QVERIFY(state.dirty);
        QTRY_VERIFY(!state.link());
        QVERIFY(!hasSysLineStartingWith(state, QStringLiteral("已关闭")));
        QVERIFY(!state.statsTimer().isActive());
    }

    void channelSummaries()
    {
        AppState state;
        QCOMPARE(state.channelSummary(), QStringLiteral("未选择端口"));
        state.ports = {SerialPortInfo{QStringLiteral("COM3")}};
        state.settings.serialChoice.selectedPort = QStringLiteral("COM3");
        QCOMPARE(state.channelSummary(), QStringLiteral("COM3 · 115200 8N1"));
        state.settings.channel = ChannelKind::ble;
        QCOMPARE(state.channelSummary(), QStringLiteral("未连接 BLE 设备"));
        state.selectedDevice = BleDevice{QStringLiteral("id"), QStringLiteral("Tag")};
        QCOMPARE(state.channelSummary(), QStringLiteral("Tag"));
        state.settings.channel = ChannelKind::tcpClient;
        QCOMPARE(state.channelSummary(), QStringLiteral("192.168.1.10:9000"));
        state.settings.channel = ChannelKind::tcpServer;
        QCOMPARE(state.channelSummary(), QStringLiteral("0.0.0.0:8080 · 0 个客户端"));
        state.settings.channel = ChannelKind::udp;
        QCOMPARE(state.channelSummary(), QStringLiteral("本地 :0 → 192.168.1.10:9000"));
    }

    void disposeStopsEverythingAndAnnouncesNothing()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        AppState state;
        useTcpClient(state, server.serverPort());
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket *peer = server.nextPendingConnection();

        QSignalSpy changes(&state, &AppState::changed);
        state.dispose();
        QVERIFY(!state.statsTimer().isActive());
        QVERIFY(!state.link());
        state.notifyListeners();
        QCOMPARE(changes.size(), 0);
        QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
    }
};

QTEST_GUILESS_MAIN(TestSessionLifecycle)
#include "test_session_lifecycle.moc"
