#include "support/future_wait.h"
#include "support/link_states.h"
#include "transport/endpoint.h"
#include "transport/tcp_server_link.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

QString peerOf(const QTcpSocket &client)
{
    return QStringLiteral("127.0.0.1:") + QString::number(client.localPort());
}

// A loopback server link with `count` clients connected and listed, oldest first.
struct Served {
    explicit Served(int count, std::function<QString()> target = {})
        : link(QStringLiteral("127.0.0.1"), 0, true, std::move(target))
    {
        QVERIFY(!waitForError(link.open()));
        for (int i = 0; i < count; ++i) {
            auto client = std::make_unique<QTcpSocket>();
            client->connectToHost(QHostAddress::LocalHost, link.boundPort());
            QVERIFY(client->waitForConnected(5000));
            // One at a time, so the list order is the connect order.
            QTRY_COMPARE(link.clients().size(), i + 1);
            clients.push_back(std::move(client));
        }
    }
    QTcpSocket &client(int i) { return *clients.at(static_cast<std::size_t>(i)); }

    TcpServerLink link;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
};

// Larger than what the system buffers for a client that does not read, so
// the server's flush to it waits until it does.
const QByteArray bigChunk(16 * 1024 * 1024, 'z');

void stopReading(QTcpSocket &client)
{
    client.setReadBufferSize(4096);
}

void readEverything(QTcpSocket &client, qint64 total)
{
    client.setReadBufferSize(0);
    qint64 received = 0;
    QTRY_VERIFY_WITH_TIMEOUT((received += client.readAll().size()) >= total, 20000);
    QCOMPARE(received, total);
}

} // namespace

class TestTcpServerLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labelShowsTheAddressAsTyped()
    {
        QCOMPARE(TcpServerLink(QStringLiteral("0.0.0.0"), 8080, true).label(), QStringLiteral("TCP 服务端 0.0.0.0:8080"));
        // A name does not parse: the server listens on every IPv4 interface.
        TcpServerLink named(QStringLiteral("localhost"), 0, true);
        QCOMPARE(named.label(), QStringLiteral("TCP 服务端 localhost:0"));
        QVERIFY(!waitForError(named.open()));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, named.boundPort());
        QVERIFY(client.waitForConnected(5000));
        named.close();
    }

    void peerTextNamesTheRemoteEnd_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("IPv4") << QStringLiteral("192.168.1.23") << QStringLiteral("192.168.1.23:8080");
        QTest::newRow("IPv4-mapped") << QStringLiteral("::ffff:127.0.0.1") << QStringLiteral("127.0.0.1:8080");
        QTest::newRow("IPv6") << QStringLiteral("::1") << QStringLiteral("[::1]:8080");
    }
    void peerTextNamesTheRemoteEnd()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(peerText(QHostAddress(address), 8080), expected);
    }

    void mergesClientDataAndCountsIt()
    {
        Served served(2);
        QSignalSpy data(&served.link, &BaseLink::dataReceived);
        served.client(0).write("0123456789");
        QTRY_COMPARE(served.link.clients().at(0).rxBytes, 10);
        served.client(1).write("abc");
        QTRY_COMPARE(served.link.clients().at(1).rxBytes, 3);
        QTRY_COMPARE(data.size(), 2);
        QCOMPARE(data.at(0).at(0).toByteArray(), QByteArray("0123456789"));
        QCOMPARE(data.at(0).at(1).toString(), peerOf(served.client(0)));
        QCOMPARE(data.at(1).at(1).toString(), peerOf(served.client(1)));

        const ClientInfo first = served.link.clients().at(0);
        QCOMPARE(first.peer, peerOf(served.client(0)));
        QCOMPARE(first.txBytes, 0);
        QVERIFY(first.since.isValid());

        served.client(0).disconnectFromHost();
        QTRY_COMPARE(served.link.clients().size(), 1);
        QCOMPARE(served.link.clients().at(0).peer, peerOf(served.client(1)));
    }

    void writesToEveryClientOldestFirst()
    {
        Served served(2);
        QVERIFY(!waitForError(served.link.write("hello")));
        for (int i = 0; i < 2; ++i) {
            QTRY_COMPARE(served.client(i).bytesAvailable(), 5);
            QCOMPARE(served.client(i).readAll(), QByteArray("hello"));
            QCOMPARE(served.link.clients().at(i).txBytes, 5);
        }

        // The newer client gets the chunk only once the older one has taken it.
        stopReading(served.client(0));
        const QFuture<void> written = served.link.write(bigChunk);
        QTest::qWait(300);
        QCOMPARE(served.client(1).bytesAvailable(), 0);
        QVERIFY(!written.isFinished());
        readEverything(served.client(0), bigChunk.size());
        readEverything(served.client(1), bigChunk.size());
        QCOMPARE(waitForError(written), std::nullopt);
        QCOMPARE(served.link.clients().at(1).txBytes, 5 + bigChunk.size());
    }

    void clientsLeavingDuringAWriteAreSkipped()
    {
        Served served(3);
        stopReading(served.client(0));
        const QFuture<void> written = served.link.write(bigChunk);
        QTest::qWait(100);
        QVERIFY(served.link.disconnectClient(peerOf(served.client(1))));
        QTRY_COMPARE(served.client(1).state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(served.link.clients().size(), 2);

        readEverything(served.client(0), bigChunk.size());
        readEverything(served.client(2), bigChunk.size());
        QCOMPARE(waitForError(written), std::nullopt);
        QCOMPARE(served.link.clients().at(1).txBytes, bigChunk.size());
        QVERIFY(!served.link.disconnectClient(peerOf(served.client(1))));
    }

    void closeDuringAWriteDropsEverything()
    {
        Served served(2);
        QSignalSpy states(&served.link, &BaseLink::stateChanged);
        stopReading(served.client(0));
        const QFuture<void> written = served.link.write(bigChunk);
        QTest::qWait(100);
        served.link.close();
        QTRY_VERIFY(written.isFinished());
        QVERIFY(written.isCanceled());
        QVERIFY(served.link.clients().isEmpty());
        QTRY_COMPARE(served.client(1).state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(statesOf(states), QList<LinkState>{LinkState::closed});
        QCOMPARE(waitForError(served.link.write("x")), std::optional(QStringLiteral("Bad state: 没有已连接的客户端")));
    }

    void writeFailsWithoutItsClients_data()
    {
        QTest::addColumn<int>("clientCount");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        QTest::newRow("no client") << 0 << QStringLiteral("ALL") << QStringLiteral("Bad state: 没有已连接的客户端");
        QTest::newRow("target gone") << 1 << QStringLiteral("127.0.0.1:1")
                                     << QStringLiteral("Bad state: 目标客户端未连接");
    }
    void writeFailsWithoutItsClients()
    {
        QFETCH(int, clientCount);
        QFETCH(QString, target);
        QFETCH(QString, error);
        Served served(clientCount, [target] { return target; });
        QCOMPARE(waitForError(served.link.write("x")), std::optional(error));
    }

    void targetedWriteReachesOnlyThatClient()
    {
        QString target;
        Served served(2, [&target] { return target; });
        target = peerOf(served.client(1));
        QVERIFY(!waitForError(served.link.write("only")));
        QTRY_COMPARE(served.client(1).bytesAvailable(), 4);
        QTest::qWait(100);
        QCOMPARE(served.client(0).bytesAvailable(), 0);
        QCOMPARE(served.link.clients().at(0).txBytes, 0);
        QCOMPARE(served.link.clients().at(1).txBytes, 4);
    }

    void refusedConnectionsAreNeverListed()
    {
        TcpServerLink link(QStringLiteral("127.0.0.1"), 0, false);
        QVERIFY(!waitForError(link.open()));
        QTcpSocket client;
        QSignalSpy connected(&client, &QTcpSocket::connected);
        client.connectToHost(QHostAddress::LocalHost, link.boundPort());
        QTRY_COMPARE(connected.size(), 1);
        QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(link.clients().isEmpty());
    }

    void secondServerOnTheSamePortFails()
    {
        TcpServerLink first(QStringLiteral("127.0.0.1"), 0, true);
        QVERIFY(!waitForError(first.open()));
        TcpServerLink second(QStringLiteral("127.0.0.1"), first.boundPort(), true);
        QSignalSpy states(&second, &BaseLink::stateChanged);
        QCOMPARE(waitForError(second.open()), std::optional(QStringLiteral("The bound address is already in use")));
        QTRY_COMPARE(statesOf(states), (QList<LinkState>{LinkState::opening, LinkState::failed}));
        QCOMPARE(second.boundPort(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTcpServerLink)
#include "test_tcp_server_link.moc"
