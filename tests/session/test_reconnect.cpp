// A serial port that goes away while open is opened again when it comes back
// (a pseudo-terminal behind a link whose path disappears and returns); a TCP
// client does the same when asked to; a press of connect or a channel change
// ends the wait; ports that come and go are noticed without polling.
#include "probe/port_watcher.h"
#include "session/app_state.h"
#include "session/reconnect_schedule.h"
#include "support/pty_pair.h"
#include "support/session_fixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The session's own lines, failures among them.
QStringList sessionTexts(const AppState &state)
{
    return sysTexts(state) + errTexts(state);
}

int countEndingWith(const AppState &state, const QString &suffix)
{
    const QStringList texts = sessionTexts(state);
    return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const QString &t) { return t.endsWith(suffix); }));
}

int countStartingWith(const AppState &state, const QString &prefix)
{
    const QStringList texts = sessionTexts(state);
    return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const QString &t) { return t.startsWith(prefix); }));
}

bool logged(const AppState &state, LogDir dir, const QByteArray &bytes)
{
    return std::any_of(state.logs.begin(), state.logs.end(),
                       [&](const LogLine &line) { return line.dir == dir && line.data == bytes; });
}

// A device plugged in behind a link of its own, as /dev/serial/by-id or
// socat give one: unplugging closes its far end and takes the link away.
struct PluggedDevice {
    QTemporaryDir folder;
    QString linkPath = folder.filePath(QStringLiteral("ttyDevice"));
    std::unique_ptr<PtyPair> pty;

    bool plugIn()
    {
        pty = std::make_unique<PtyPair>();
        return pty->isValid() && QFile::link(pty->path(), linkPath);
    }
    void unplug()
    {
        QFile::remove(linkPath);
        pty.reset();
    }
};

} // namespace

class TestReconnect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void serialPortIsReopenedEachTimeItComesBack()
    {
        PluggedDevice device;
        QVERIFY(device.plugIn());
        AppState state;
        scanFinds(state);
        state.selectPort(device.linkPath);
        state.toggleConnection();
        QTRY_VERIFY(state.connected);

        for (int round = 1; round <= 5; ++round) {
            const QByteArray last = "before drop " + QByteArray::number(round);
            QVERIFY(device.pty->send(last));
            QTest::qWait(50);
            device.unplug();
            QTRY_VERIFY(!state.connected);
            QVERIFY(state.reconnecting());
            QCOMPARE(state.status, u"等待重新连接…"_qs);
            // Nothing received before the drop is lost.
            QTRY_VERIFY(logged(state, LogDir::rx, last));
            QCOMPARE(countEndingWith(state, u" 连接异常"_qs), round);

            QVERIFY(device.plugIn());
            QTRY_VERIFY_WITH_TIMEOUT(state.connected, 15000);
            QVERIFY(!state.reconnecting());
            QCOMPARE(countStartingWith(state, u"已重新打开 "_qs), round);
            QCOMPARE(countStartingWith(state, u"打开失败"_qs), 0);
            // The reopened port carries data both ways.
            QVERIFY(state.sendNow(u"ping"_qs));
            QCOMPARE(device.pty->receive(4), QByteArray("ping"));
            const QByteArray answer = "pong " + QByteArray::number(round);
            QVERIFY(device.pty->send(answer));
            QTRY_VERIFY(logged(state, LogDir::rx, answer));
        }
    }

    void aPressOfConnectEndsTheWait()
    {
        PluggedDevice device;
        QVERIFY(device.plugIn());
        AppState state;
        scanFinds(state);
        state.selectPort(device.linkPath);
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        device.unplug();
        QTRY_VERIFY(state.reconnecting());

        QCOMPARE(state.toggleConnection(), ToggleResult::closing);
        QVERIFY(!state.reconnecting());
        QTRY_COMPARE(state.status, u"未连接"_qs);
        QVERIFY(device.plugIn());
        QTest::qWait(1500);
        QVERIFY(!state.connected);
        QVERIFY(!state.link());
    }

    void aChannelChangeEndsTheWait()
    {
        PluggedDevice device;
        QVERIFY(device.plugIn());
        AppState state;
        scanFinds(state);
        state.selectPort(device.linkPath);
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        device.unplug();
        QTRY_VERIFY(state.reconnecting());

        state.setChannel(ChannelKind::udp);
        QVERIFY(!state.reconnecting());
        QVERIFY(device.plugIn());
        QTest::qWait(1500);
        QVERIFY(!state.connected);
        QCOMPARE(countStartingWith(state, u"已重新打开 "_qs), 0);
    }

    void aFolderThatChangesRefreshesThePortList()
    {
        PluggedDevice device;
        QVERIFY(device.plugIn());
        AppState state;
        int scans = 0;
        state.portScan = [&scans] {
            ++scans;
            return QtFuture::makeReadyFuture(PortScanResult{});
        };
        state.selectPort(device.linkPath);
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        device.unplug();
        QTRY_VERIFY(state.reconnecting());
        const int before = scans;
        QVERIFY(device.plugIn());
        QTRY_VERIFY(scans > before);
        QTRY_VERIFY(state.connected);
    }

    void tcpClientReconnectsOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("off by default") << false;
        QTest::newRow("on") << true;
    }
    void tcpClientReconnectsOnlyWhenAsked()
    {
        QFETCH(bool, reconnect);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        AppState state;
        QVERIFY(!state.settings.network.tcpReconnect);
        useTcpClient(state, server.serverPort());
        state.settings.network.tcpReconnect = reconnect;
        state.toggleConnection();
        QTRY_VERIFY(state.connected && server.hasPendingConnections());
        const quint16 port = server.serverPort();

        // The peer goes away and stays away a while: the tries fail quietly.
        QTcpSocket *first = server.nextPendingConnection();
        server.close();
        first->close();
        QTRY_VERIFY(!state.connected);
        QCOMPARE(state.reconnecting(), reconnect);
        QTest::qWait(1200);
        QCOMPARE(countStartingWith(state, u"打开失败"_qs), 0);

        QVERIFY(server.listen(QHostAddress::LocalHost, port));
        if (!reconnect) {
            QTest::qWait(1500);
            QVERIFY(!server.hasPendingConnections());
            QCOMPARE(state.status, u"连接已断开"_qs);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(state.connected && server.hasPendingConnections(), 15000);
        QCOMPARE(countStartingWith(state, u"已重新连接 "_qs), 1);
        QTcpSocket *peer = server.nextPendingConnection();
        QVERIFY(state.sendNow(u"again"_qs));
        QTRY_VERIFY(peer->bytesAvailable() >= 5);
        QCOMPARE(peer->readAll(), QByteArray("again"));
    }

    void retriesBackOffUpToFiveSeconds()
    {
        ReconnectSchedule schedule;
        schedule.start();
        QList<int> delays{schedule.nextDelayMs()};
        for (int i = 0; i < 6; ++i) {
            schedule.tryLater();
            delays << schedule.nextDelayMs();
        }
        QCOMPARE(delays, (QList<int>{250, 500, 1000, 2000, 4000, 5000, 5000}));
        schedule.stop();
        schedule.tryLater();
        QVERIFY(!schedule.active());
    }

    void stableNameLeadsToTheSameDevice()
    {
        PtyPair pty;
        PtyPair other;
        QVERIFY(pty.isValid() && other.isValid());
        QTemporaryDir byId;
        const QString name = byId.filePath(QStringLiteral("usb-FTDI_FT232R_A50285BI-if00-port0"));
        QVERIFY(QFile::link(other.path(), byId.filePath(QStringLiteral("usb-other"))));
        QVERIFY(QFile::link(pty.path(), name));
        QCOMPARE(PortWatcher::stableNameOf(pty.path(), byId.path()), name);
        QCOMPARE(PortWatcher::stableNameOf(name, byId.path()), name);
        QCOMPARE(PortWatcher::stableNameOf(u"/nonexistent/tty"_qs, byId.path()), QString());
    }

    void watcherTellsOfAFolderChangeOnce()
    {
        QTemporaryDir folder;
        PortWatcher watcher;
        watcher.watchFolder(folder.path());
        QSignalSpy changed(&watcher, &PortWatcher::portsChanged);
        for (const char *name : {"a", "b", "c"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(changed.wait(5000));
        QTest::qWait(PortWatcher::settleMs * 2);
        QCOMPARE(changed.size(), 1);
    }
};

QTEST_MAIN(TestReconnect)
#include "test_reconnect.moc"
