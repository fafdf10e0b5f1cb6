#include "session/app_state.h"
#include "support/loopback_session.h"
#include "support/pty_pair.h"
#include "support/server_session.h"
#include "support/session_fixture.h"
#include "transport/udp_link.h"

#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include <cerrno>
#include <cstring>

namespace {

// The bytes of the session's lines in direction `dir`, oldest first.
QList<QByteArray> bytesOf(const AppState &state, LogDir dir)
{
    QList<QByteArray> lines;
    for (const LogLine &line : state.logs) {
        if (line.dir == dir && line.data)
            lines << *line.data;
    }
    return lines;
}

} // namespace

// Two sessions in one program: each has its own link, log, counters and
// settings, and what happens on one channel never shows on the other.
class TestTwoSessions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void tcpAndUdpSessionsStayApart()
    {
        LoopbackSession tcp;
        QVERIFY(tcp.open());

        QUdpSocket udpPeer;
        QVERIFY(udpPeer.bind(QHostAddress::LocalHost, 0));
        AppState udp;
        udp.settings.channel = ChannelKind::udp;
        udp.settings.network.udpHost = QStringLiteral("127.0.0.1");
        udp.settings.network.udpPort = udpPeer.localPort();
        udp.toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(udp.connected, 5000);
        QVERIFY(udp.link() && tcp.state.link() && udp.link() != tcp.state.link());
        QCOMPARE(tcp.state.settings.channel, ChannelKind::tcpClient);

        // A setting changed in one session is not the other's.
        tcp.state.settings.send.hexSend = true;
        QVERIFY(!udp.settings.send.hexSend);

        tcp.state.send(QStringLiteral("41 42 43"));
        udp.send(QStringLiteral("ping"));
        QCOMPARE(tcp.readExactly(3), QByteArray("ABC"));
        QTRY_VERIFY_WITH_TIMEOUT(udpPeer.hasPendingDatagrams(), 5000);
        QCOMPARE(udpPeer.receiveDatagram().data(), QByteArray("ping"));
        QCOMPARE(tcp.state.txBytes, 3);
        QCOMPARE(udp.txBytes, 4);
        QCOMPARE(tcp.state.txFrames, 1);
        QCOMPARE(udp.txFrames, 1);

        // Bytes arriving on one channel are counted and logged by that session alone.
        const quint16 udpBound = qobject_cast<UdpLink *>(udp.link())->boundPort();
        udpPeer.writeDatagram("from udp", QHostAddress::LocalHost, udpBound);
        QTRY_COMPARE_WITH_TIMEOUT(udp.rxFrames, 1, 5000);
        tcp.peer->write("from tcp!");
        QTRY_COMPARE_WITH_TIMEOUT(tcp.state.rxFrames, 1, 5000);
        QCOMPARE(udp.rxBytes, 8);
        QCOMPARE(tcp.state.rxBytes, 9);
        QCOMPARE(udp.rxFrames, 1);
        QCOMPARE(bytesOf(tcp.state, LogDir::tx), QList<QByteArray>{"ABC"});
        QCOMPARE(bytesOf(udp, LogDir::tx), QList<QByteArray>{"ping"});
        QCOMPARE(bytesOf(tcp.state, LogDir::rx), QList<QByteArray>{"from tcp!"});
        QCOMPARE(bytesOf(udp, LogDir::rx), QList<QByteArray>{"from udp"});

        // Closing one leaves the other open and its log untouched.
        const std::size_t udpLines = udp.logs.size();
        tcp.state.toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!tcp.state.connected, 5000);
        QVERIFY(udp.connected);
        QCOMPARE(udp.logs.size(), udpLines);
        udp.send(QStringLiteral("still here"));
        QTRY_VERIFY_WITH_TIMEOUT(udpPeer.hasPendingDatagrams(), 5000);
        QCOMPARE(udpPeer.receiveDatagram().data(), QByteArray("still here"));
    }

    // Two sessions asking for one serial port: the second hears that the
    // port is busy, the first keeps it and all its bytes.
    void aSerialPortServesOneSession()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        AppState first;
        AppState second;
        for (AppState *state : {&first, &second}) {
            scanFinds(*state);
            state->settings.channel = ChannelKind::serial;
            state->selectPort(pty.path());
        }
        first.toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(first.connected, 5000);
        second.toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(second.openFailed, 5000);
        QVERIFY(!second.connected);
        const QStringList failures = errTexts(second);
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().contains(QString::fromLocal8Bit(std::strerror(EBUSY))), qPrintable(failures.first()));

        QVERIFY(first.connected);
        QVERIFY(pty.send("all of it"));
        QTRY_COMPARE_WITH_TIMEOUT(first.rxBytes, 9, 5000);
        QCOMPARE(second.rxBytes, 0);

        // Once the first lets it go, the second may have it.
        first.toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!first.connected, 5000);
        second.toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(second.connected, 5000);
    }

    // Two TCP servers on one port: the second's bind error, said once.
    void aServerPortServesOneSession()
    {
        AppState first;
        const quint16 port = openServer(first);
        QVERIFY(port != 0);
        AppState second;
        second.settings.channel = ChannelKind::tcpServer;
        second.settings.network.serverBind = QStringLiteral("127.0.0.1");
        second.settings.network.serverPort = port;
        second.toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(second.openFailed, 5000);
        QTest::qWait(100);
        QCOMPARE(errTexts(second).size(), 1);
        QVERIFY(first.connected);
        QVERIFY(!second.connected);
    }
};

QTEST_GUILESS_MAIN(TestTwoSessions)
#include "test_two_sessions.moc"
