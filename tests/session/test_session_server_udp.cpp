#include "session/app_state.h"
#include "support/server_session.h"
#include "support/session_fixture.h"
#include "transport/udp_link.h"

#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

namespace {

QList<LogLine> linesOf(const AppState &state, LogDir dir)
{
    QList<LogLine> lines;
    for (const LogLine &line : state.logs) {
        if (line.dir == dir)
            lines << line;
    }
    return lines;
}

QList<LogLine> rxLines(const AppState &state)
{
    return linesOf(state, LogDir::rx);
}

// The sources of the sent lines, oldest first.
QStringList txSources(const AppState &state)
{
    QStringList sources;
    for (const LogLine &line : linesOf(state, LogDir::tx))
        sources << line.source.value_or(QString());
    return sources;
}

// Connects the clients one after another, each listed before the next comes.
bool connectClients(const AppState &state, quint16 port, std::initializer_list<QTcpSocket *> clients)
{
    qsizetype listed = state.clients().size();
    for (QTcpSocket *client : clients) {
        client->connectToHost(QHostAddress::LocalHost, port);
        ++listed;
        if (!client->waitForConnected(5000) || !QTest::qWaitFor([&] { return state.clients().size() == listed; }))
            return false;
    }
    return true;
}

QString peerOf(const QTcpSocket &client)
{
    return QStringLiteral("127.0.0.1:") + QString::number(client.localPort());
}

} // namespace

class TestSessionServerUdp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void serverSessionServesItsClients()
    {
        AppState state;
        const quint16 port = openServer(state);
        QVERIFY(port != 0);
        QVERIFY(hasSysLine(state, QStringLiteral("已打开 TCP 服务端 127.0.0.1:0")));

        state.sendNow(QStringLiteral("early"));
        QTRY_VERIFY(hasErrLine(state, QStringLiteral("发送失败：没有已连接的客户端")));

        QTcpSocket first;
        QTcpSocket second;
        QVERIFY(connectClients(state, port, {&first, &second}));
        QCOMPARE(state.channelSummary(), QStringLiteral("127.0.0.1:0 · 2 个客户端"));

        // Back to back, yet never one line: each client's bytes are their own frame.
        first.write("one");
        QTRY_COMPARE(state.clients().at(0).rxBytes, 3);
        second.write("two");
        QTRY_COMPARE(rxLines(state).size(), 2);
        QCOMPARE(rxLines(state).at(0).data, std::optional(QByteArray("one")));
        QCOMPARE(rxLines(state).at(0).source, std::optional(peerOf(first)));
        QCOMPARE(rxLines(state).at(1).source, std::optional(peerOf(second)));

        state.sendNow(QStringLiteral("all"));
        QTRY_COMPARE(first.bytesAvailable(), 3);
        QTRY_COMPARE(second.bytesAvailable(), 3);
        first.readAll();
        second.readAll();

        state.settings.network.serverTarget = peerOf(second);
        state.sendNow(QStringLiteral("you"));
        QTRY_COMPARE(second.bytesAvailable(), 3);
        QCOMPARE(second.readAll(), QByteArray("you"));
        QCOMPARE(state.clients().at(1).txBytes, 6);
        QCOMPARE(state.clients().at(0).txBytes, 3);

        state.disconnectClient(peerOf(second));
        QCOMPARE(state.clients().size(), 1);
        QTRY_COMPARE(second.state(), QAbstractSocket::UnconnectedState);
        state.sendNow(QStringLiteral("gone"));
        QTRY_VERIFY(hasErrLine(state, QStringLiteral("发送失败：目标客户端未连接")));
        QVERIFY(state.connected);

        state.toggleConnection();
        QTRY_VERIFY(!state.link());
        QVERIFY(state.clients().isEmpty());
        QTRY_COMPARE(first.state(), QAbstractSocket::UnconnectedState);
    }

    void autoReplyGoesToTheClientWhoseFrameMatched()
    {
        AppState state;
        const quint16 port = openServer(state);
        QVERIFY(port != 0);
        QTcpSocket first;
        QTcpSocket second;
        QVERIFY(connectClients(state, port, {&first, &second}));

        second.write("PING");
        QTRY_COMPARE(second.bytesAvailable(), 4);
        QCOMPARE(second.readAll(), QByteArray("PONG"));
        QCOMPARE(txSources(state), QStringList{peerOf(second)});
        // An answer to the first client as well would arrive ahead of this.
        state.sendNow(QStringLiteral("all"));
        QTRY_COMPARE(first.bytesAvailable(), 3);
        QCOMPARE(first.readAll(), QByteArray("all"));
    }

    void autoReplyGoesToTheUdpSender()
    {
        QUdpSocket remote; // where sends go
        QUdpSocket sender; // where the frame comes from
        QVERIFY(remote.bind(QHostAddress::LocalHost, 0));
        QVERIFY(sender.bind(QHostAddress::LocalHost, 0));
        AppState state;
        state.settings.channel = ChannelKind::udp;
        state.settings.network.udpHost = QStringLiteral("127.0.0.1");
        state.settings.network.udpPort = remote.localPort();
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        const quint16 bound = qobject_cast<UdpLink *>(state.link())->boundPort();

        sender.writeDatagram("PING", QHostAddress::LocalHost, bound);
        QTRY_VERIFY(sender.hasPendingDatagrams());
        QCOMPARE(sender.receiveDatagram().data(), QByteArray("PONG"));
        state.sendNow(QStringLiteral("all"));
        QTRY_VERIFY(remote.hasPendingDatagrams());
        QCOMPARE(remote.receiveDatagram().data(), QByteArray("all"));
        // Each sent line names the port it left from and the peer it went to.
        const QString from = QStringLiteral("本地 :%1 → 127.0.0.1:").arg(bound);
        QCOMPARE(txSources(state), (QStringList{from + QString::number(sender.localPort()),
                                                from + QString::number(remote.localPort())}));
    }

    void aRefusedSendIsNeitherLoggedNorCounted()
    {
        AppState state;
        const quint16 port = openServer(state);
        QVERIFY(port != 0);
        state.sendNow(QStringLiteral("early"));
        QVERIFY(hasErrLine(state, QStringLiteral("发送失败：没有已连接的客户端")));

        QTcpSocket client;
        QVERIFY(connectClients(state, port, {&client}));
        state.settings.network.serverTarget = QStringLiteral("127.0.0.1:1");
        state.sendNow(QStringLiteral("gone"));
        QVERIFY(hasErrLine(state, QStringLiteral("发送失败：目标客户端未连接")));

        QVERIFY(std::none_of(state.logs.begin(), state.logs.end(),
                             [](const LogLine &line) { return line.dir == LogDir::tx; }));
        QCOMPARE(state.txBytes, 0);
        QCOMPARE(state.txFrames, 0);
    }

    // A timed flood to two clients, one of which stops reading: the reader
    // gets everything, the stalled one is dropped once it is 4 MB behind,
    // with one line naming it.
    void aStalledClientIsDroppedAndDelaysNobody()
    {
        AppState state;
        const quint16 port = openServer(state);
        QVERIFY(port != 0);
        QTcpSocket reading;
        QTcpSocket stalled;
        for (QTcpSocket *client : {&reading, &stalled}) {
            client->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(client->waitForConnected(5000));
        }
        QTRY_COMPARE(state.clients().size(), 2);
        stalled.setReadBufferSize(4096);
        qint64 received = 0;
        connect(&reading, &QTcpSocket::readyRead, this, [&] { received += reading.readAll().size(); });

        const QString block(256 * 1024, u'x');
        const QString dropped = QStringLiteral("客户端 %1 未读取数据，待发送超过 4 MB，已断开").arg(peerOf(stalled));
        int sends = 0;
        while (!hasSysLine(state, dropped) && sends < 400) {
            QVERIFY(state.sendNow(block));
            ++sends;
            QTest::qWait(5);
        }
        QVERIFY(hasSysLine(state, dropped));
        QTRY_COMPARE(state.clients().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(received, qint64(sends) * block.size(), 20000);
        QCOMPARE(sysTexts(state).count(dropped), 1);
        QVERIFY(state.connected);
    }

    void serverOnATakenPortFailsToOpen()
    {
        AppState holder;
        const quint16 port = openServer(holder);
        QVERIFY(port != 0);
        AppState state;
        state.settings.channel = ChannelKind::tcpServer;
        state.settings.network.serverBind = QStringLiteral("127.0.0.1");
        state.settings.network.serverPort = port;
        state.toggleConnection();
        QTRY_VERIFY(hasErrLine(state, QStringLiteral("打开失败：The bound address is already in use")));
        QTRY_COMPARE(state.status, QStringLiteral("打开失败"));
        QVERIFY(!state.connected && !state.link());
    }

    void udpSessionTagsLinesWithTheirSender()
    {
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
        AppState state;
        state.settings.channel = ChannelKind::udp;
        state.settings.network.udpLocalPort = QStringLiteral("abc");
        state.settings.network.udpHost = QStringLiteral("127.0.0.1");
        state.settings.network.udpPort = peer.localPort();
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        QVERIFY(hasSysLine(state, QStringLiteral("已打开 UDP 127.0.0.1:%1").arg(peer.localPort())));
        const quint16 bound = qobject_cast<UdpLink *>(state.link())->boundPort();
        QVERIFY(bound != 0);

        state.sendNow(QStringLiteral("ping"));
        QTRY_VERIFY(peer.hasPendingDatagrams());
        QCOMPARE(peer.receiveDatagram().data(), QByteArray("ping"));

        peer.writeDatagram("pong", QHostAddress::LocalHost, bound);
        QTRY_COMPARE(rxLines(state).size(), 1);
        QCOMPARE(rxLines(state).at(0).source, std::optional(QStringLiteral("127.0.0.1:%1").arg(peer.localPort())));
        QCOMPARE(state.rxBytes, 4);
    }
};

QTEST_GUILESS_MAIN(TestSessionServerUdp)
#include "test_session_server_udp.moc"
