#include "support/future_wait.h"
#include "support/link_states.h"
#include "transport/endpoint.h"
#include "transport/tcp_server_link.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <memory>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The client's local port is the remote port the server sees, so this text equals ClientInfo::peer
// and serves as a write target or as the argument of disconnectClient().
QString peerOf(const QTcpSocket &client)
{
    return QStringLiteral("127.0.0.1:") + QString::number(client.localPort());
}

// A loopback server link with `count` clients connected and listed, oldest first.
struct Served {
    // Port 0 lets the system pick a free port, so boundPort() is meaningful only after the open
    // has succeeded. A target function decides whom writes go to; tests that pass none expect
    // every client to be written to.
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
    // The index is the connect order and stays the same after a disconnect, whereas positions in
    // link.clients() move up when an earlier client leaves.
    QTcpSocket &client(int i) { return *clients.at(static_cast<std::size_t>(i)); }

    // Declared before the clients, so it exists when they connect and is destroyed after them.
    TcpServerLink link;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
};

// Larger than what the system buffers for a client that does not read, so
// the server's flush to it waits until it does.
const QByteArray bigChunk(16 * 1024 * 1024, 'z');

// With a limited buffer Qt stops fetching from the system once 4096 bytes are held. The system's
// own receive buffer then fills, TCP tells the sender to pause, and the server's data stays queued
// on its side.
void stopReading(QTcpSocket &client)
{
    client.setReadBufferSize(4096);
}

// Undoes stopReading() and drains the socket until `total` bytes have come. The timed condition
// adds up on purpose: each evaluation runs readAll(), which consumes what it returns, so no byte
// is counted twice. The last comparison catches surplus bytes that arrived along with the expected
// ones.
void readEverything(QTcpSocket &client, qint64 total)
{
    client.setReadBufferSize(0);
    qint64 received = 0;
    QTRY_VERIFY_WITH_TIMEOUT((received += client.readAll().size()) >= total, 20000);
    QCOMPARE(received, total);
}

// A client made with the system's calls, to set what Qt does not offer before
// connecting (a small receive buffer) and to count descriptors exactly.
class RawClient {
public:
    // Connects at once; valid() is false when no descriptor was left.
    explicit RawClient(quint16 port, int receiveBuffer = 0) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // Leaves fd_ negative and connected_ false, so valid() reports the failure and the
        // destructor has nothing to close.
        if (fd_ < 0)
            return;
        // Has to come before connect(), because the handshake already announces a receive window
        // based on this buffer.
        if (receiveBuffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Socket addresses hold port and address in network byte order, hence htons and htonl here
        // and ntohs in peer().
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The listener's backlog completes the handshake; nothing waits for accept.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawClient()
    {
        // Closing returns the descriptor to the process, which the descriptor test relies on when
        // it destroys clients to make room.
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time, possibly after the system had given
    // the number to another socket.
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool valid() const { return connected_; }
    // Asks the system for the port it assigned on connect, and gives the same text as peerOf()
    // does for a Qt client.
    QString peer() const
    {
        sockaddr_in local{};
        socklen_t size = sizeof local;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&local), &size);
        return QStringLiteral("127.0.0.1:") + QString::number(ntohs(local.sin_port));
    }
    // The server closed or reset the connection.
    bool ended() const
    {
        char byte = 0;
        // MSG_PEEK leaves a waiting byte in place for take(), and MSG_DONTWAIT keeps the call from
        // blocking. A result of 0 is an orderly close; EAGAIN or EWOULDBLOCK only means nothing
        // has come yet; other errors, such as a reset, count as ended. Data queued ahead of a
        // close must be read before this turns true.
        const ssize_t got = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

    // What has arrived so far, without waiting.
    QByteArray take() const
    {
        QByteArray bytes(4096, Qt::Uninitialized);
        // recv() returns -1 when nothing is waiting, and the max turns that into an empty result,
        // which therefore looks the same as a closed connection. One call yields at most 4096
        // bytes, so callers add up the pieces.
        bytes.truncate(std::max<ssize_t>(0, ::recv(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT)));
        return bytes;
    }

private:
    int fd_;
    bool connected_ = false;
};

// Lowers this process's descriptor limit while it lives.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // Starts from the saved values so that only the soft limit changes. An unprivileged
        // process may raise its soft limit again up to the hard one, which is what lets the
        // destructor restore it; a lowered hard limit could not be raised back.
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    // A copy would restore the limit a second time, at the end of a different scope.
    DescriptorLimit(const DescriptorLimit &) = delete;
    DescriptorLimit &operator=(const DescriptorLimit &) = delete;

private:
    rlimit saved_{};
};

// Takes the first signal argument of each recorded notice, in the order they were emitted.
QStringList noticeTexts(const QSignalSpy &notices)
{
    QStringList texts;
    for (const auto &notice : notices)
        texts << notice.at(0).toString();
    return texts;
}

// Compares beginnings because some notices end in variable text, such as the reason after the
// colon in the pause notice.
qsizetype countStarting(const QStringList &texts, const QString &prefix)
{
    return std::count_if(texts.begin(), texts.end(), [&](const QString &text) { return text.startsWith(prefix); });
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot ending in _data supplies the rows
// for the slot of the same name without that ending, which then runs once per row.
class TestTcpServerLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labelShowsTheAddressAsTyped()
    {
        // The label needs no open link; it is made from the address and port given to the
        // constructor.
        QCOMPARE(TcpServerLink(QStringLiteral("0.0.0.0"), 8080, true).label(), QStringLiteral("TCP 服务端 0.0.0.0:8080"));
        // A name does not parse: the server listens on every IPv4 interface.
        TcpServerLink named(QStringLiteral("localhost"), 0, true);
        // Still shows port 0, the requested port, rather than the one the system picks on open.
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
        // Waiting for the first client's count before the second one writes fixes the order of the
        // two signals, which the checks by index below depend on.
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

        // Once the older client has left, the remaining one moves from position 1 to position 0.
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

        // A client that stops reading delays nobody but itself: the write
        // waits for it only until it counts as stalled.
        stopReading(served.client(0));
        // Kept rather than waited for, because client 1 has to read while the write is under way;
        // readEverything() runs the event loop that serves both ends.
        const QFuture<void> written = served.link.write(bigChunk);
        readEverything(served.client(1), bigChunk.size());
        QCOMPARE(waitForError(written, 20000), std::nullopt);
        // The counter continues from the earlier "hello": 5 + 16777216 = 16777221 bytes.
        QCOMPARE(served.link.clients().at(1).txBytes, 5 + bigChunk.size());
        // Its queue is kept for it until it reads again.
        readEverything(served.client(0), bigChunk.size());
        QCOMPARE(served.link.clients().at(0).txBytes, 5 + bigChunk.size());
    }

    void aClientThatNeverReadsIsDroppedAtTheBound()
    {
        Served served(1);
        qint64 received = 0;
        // Keeps this client drained while the loop below waits on each write, so the bound is
        // reached by the stalled client alone.
        connect(&served.client(0), &QTcpSocket::readyRead, this,
                [&] { received += served.client(0).readAll().size(); });
        // Nothing ever reads from this client, and the small receive buffer makes the system
        // absorb little on its behalf, so the server's queue for it grows quickly.
        RawClient stalled(served.link.boundPort(), 4096);
        QTRY_COMPARE(served.link.clients().size(), 2);
        QSignalSpy notices(&served.link, &BaseLink::noticed);

        // Sixteen chunks of 1 MiB make 16777216 bytes, well past the 4 MB named in the notice, so
        // the drop happens partway through. Each write must still succeed, and the reading client
        // must receive all sixteen.
        const QByteArray chunk(1024 * 1024, 'q');
        const int chunks = 16;
        for (int i = 0; i < chunks; ++i)
            QCOMPARE(waitForError(served.link.write(chunk), 20000), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(received, chunks * chunk.size(), 20000);
        // Exactly one notice, although further chunks are written after the drop.
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(),
                 QStringLiteral("客户端 %1 未读取数据，待发送超过 4 MB，已断开").arg(stalled.peer()));
        QCOMPARE(served.link.clients().size(), 1);
        QCOMPARE(served.link.clients().at(0).peer, peerOf(served.client(0)));
    }

    // A writer that waits for room sees the backlog of the readiest client
    // its writes go to (one that stops reading is dropped at its own bound),
    // and hears when it shrinks.
    void backlogIsTheReadiestTargetedClients()
    {
        QString target = QStringLiteral("ALL");
        // The function captures `target` by reference, so assigning the variable later redirects
        // the open link without rebuilding it.
        Served served(2, [&target] { return target; });
        QSignalSpy reduced(&served.link, &BaseLink::backlogReduced);
        stopReading(served.client(0));
        // The future is dropped because this test follows bytesPending() instead of the write's
        // completion.
        static_cast<void>(served.link.write(bigChunk));
        QVERIFY(served.link.bytesPending() > 0);
        readEverything(served.client(1), bigChunk.size());
        // Reaches 0 while client 0 still has data queued: with both clients targeted, the smaller
        // backlog counts.
        QTRY_COMPARE(served.link.bytesPending(), 0);
        QVERIFY(!reduced.isEmpty());

        // Narrowing the target to the stalled client makes its backlog the one reported, so the
        // value rises above 0 without a new write.
        target = peerOf(served.client(0));
        QVERIFY(served.link.bytesPending() > 0);
        readEverything(served.client(0), bigChunk.size());
        QTRY_COMPARE(served.link.bytesPending(), 0);
    }

    void clientsLeavingDuringAWriteAreSkipped()
    {
        Served served(3);
        // Holds the write open, so that client 1 leaves while it is still in progress.
        stopReading(served.client(0));
        const QFuture<void> written = served.link.write(bigChunk);
        QTest::qWait(100);
        QVERIFY(served.link.disconnectClient(peerOf(served.client(1))));
        QTRY_COMPARE(served.client(1).state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(served.link.clients().size(), 2);

        readEverything(served.client(0), bigChunk.size());
        readEverything(served.client(2), bigChunk.size());
        QCOMPARE(waitForError(written), std::nullopt);
        // The list now holds clients 0 and 2, so position 1 is client 2.
        QCOMPARE(served.link.clients().at(1).txBytes, bigChunk.size());
        // A peer that is no longer listed gives false.
        QVERIFY(!served.link.disconnectClient(peerOf(served.client(1))));
    }

    void closeDuringAWriteDropsEverything()
    {
        Served served(2);
        QSignalSpy states(&served.link, &BaseLink::stateChanged);
        // Without a stalled client the write might finish before close() and there would be
        // nothing to cancel.
        stopReading(served.client(0));
        const QFuture<void> written = served.link.write(bigChunk);
        QTest::qWait(100);
        served.link.close();
        QTRY_VERIFY(written.isFinished());
        // The pending write ends as cancelled, while a write started after the close fails with an
        // error text.
        QVERIFY(written.isCanceled());
        QVERIFY(served.link.clients().isEmpty());
        QTRY_COMPARE(served.client(1).state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(statesOf(states), QList<LinkState>{LinkState::closed});
        QCOMPARE(waitForError(served.link.write("x")), std::optional(QStringLiteral("没有已连接的客户端")));
    }

    // The two rows tell an empty server from one whose chosen client is missing. Port 1 is not
    // among the ports the system assigns to outgoing connections, so it cannot match the connected
    // client.
    void writeFailsWithoutItsClients_data()
    {
        QTest::addColumn<int>("clientCount");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        QTest::newRow("no client") << 0 << QStringLiteral("ALL") << QStringLiteral("没有已连接的客户端");
        QTest::newRow("target gone") << 1 << QStringLiteral("127.0.0.1:1")
                                     << QStringLiteral("目标客户端未连接");
    }
    void writeFailsWithoutItsClients()
    {
        QFETCH(int, clientCount);
        QFETCH(QString, target);
        QFETCH(QString, error);
        Served served(clientCount, [target] { return target; });
        QVERIFY(!served.link.hasPeer());
        QCOMPARE(waitForError(served.link.write("x")), std::optional(error));
    }

    void targetedWriteReachesOnlyThatClient()
    {
        QString target;
        Served served(2, [&target] { return target; });
        // Set only now, because the client's port is unknown until it has connected.
        target = peerOf(served.client(1));
        QVERIFY(served.link.hasPeer());
        QVERIFY(!waitForError(served.link.write("only")));
        QTRY_COMPARE(served.client(1).bytesAvailable(), 4);
        // Absence cannot be polled for, so the test gives a stray copy time to arrive before
        // checking that client 0 got nothing.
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
        // The system completes the handshake before the server decides, so even a refused client
        // first sees itself connected and then disconnected.
        QTRY_COMPARE(connected.size(), 1);
        QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(link.clients().isEmpty());
    }

    void runningOutOfDescriptorsPausesAndRefusesButNeverStops()
    {
        // Both ends of every connection live in this process, so a listed client costs two
        // descriptors and 64 run out quickly. Declared first, so the limit is restored after the
        // link and the clients are gone.
        DescriptorLimit lowered(64);
        TcpServerLink link(QStringLiteral("127.0.0.1"), 0, true);
        QVERIFY(!waitForError(link.open()));
        QSignalSpy notices(&link, &BaseLink::noticed);
        const quint16 port = link.boundPort();

        // One client at a time until the process has no descriptor left: the
        // listener keeps the last ones for the program and refuses the clients
        // that would take them, and once the system refuses the accept itself
        // it pauses and says so.
        const QString refusal = QStringLiteral("客户端过多，已拒绝新连接");
        const QString paused = QStringLiteral("TCP 服务端无法接受新连接：");
        std::vector<std::unique_ptr<RawClient>> listed;
        std::vector<std::unique_ptr<RawClient>> refused;
        std::unique_ptr<RawClient> waiting;
        // Adds clients until one is neither listed nor closed, which means it sits in the system's
        // backlog while the listener is paused. Refused clients are kept too, since their own
        // descriptors help to use up the rest.
        while (!waiting) {
            auto client = std::make_unique<RawClient>(port);
            QVERIFY(client->valid());
            // Read before the event loop runs again, so a rise in the count belongs to the client
            // just made.
            const qsizetype before = link.clients().size();
            QTRY_VERIFY2(link.clients().size() > before || client->ended()
                             || countStarting(noticeTexts(notices), paused) > 0,
                         qPrintable(QStringLiteral("listed %1, refused %2, notices: %3")
                                        .arg(listed.size())
                                        .arg(refused.size())
                                        .arg(noticeTexts(notices).join(u'|'))));
            if (link.clients().size() > before)
                listed.push_back(std::move(client));
            else if (client->ended())
                refused.push_back(std::move(client));
            else
                waiting = std::move(client);
            // Each kept client holds a descriptor, so 64 of them cannot exist under the limit; the
            // check also keeps the loop from running on if no pause comes.
            QVERIFY(listed.size() + refused.size() < 64);
        }
        QVERIFY(!listed.empty());
        QVERIFY(!refused.empty());
        // One notice is expected however many clients were refused.
        QCOMPARE(countStarting(noticeTexts(notices), refusal), 1);
        QCOMPARE(countStarting(noticeTexts(notices), paused), 1);

        // Clients leaving free descriptors, and the waiting client gets in.
        listed.resize(listed.size() / 2);
        // Looks the client up by peer text, since the length of the list changes while the closed
        // clients are being removed.
        const auto lets = [&link](const RawClient &client) {
            const QList<ClientInfo> listedNow = link.clients();
            return std::any_of(listedNow.cbegin(), listedNow.cend(),
                               [&](const ClientInfo &info) { return info.peer == client.peer(); });
        };
        QTRY_VERIFY(lets(*waiting));
        QCOMPARE(countStarting(noticeTexts(notices), QStringLiteral("TCP 服务端已恢复接受新连接")), 1);
        QCOMPARE(countStarting(noticeTexts(notices), refusal), 1);
        QCOMPARE(countStarting(noticeTexts(notices), paused), 1);

        // Closes all clients but the waiting one, which must then be the only entry and still be
        // served.
        listed.clear();
        refused.clear();
        QTRY_COMPARE(link.clients().size(), 1);
        QCOMPARE(waitForError(link.write("still serving")), std::nullopt);
        QByteArray received;
        // The text may arrive in pieces, so each poll appends what has come before comparing.
        QTRY_VERIFY((received += waiting->take()) == "still serving");
        link.close();
    }

    void secondServerOnTheSamePortFails()
    {
        TcpServerLink first(QStringLiteral("127.0.0.1"), 0, true);
        QVERIFY(!waitForError(first.open()));
        TcpServerLink second(QStringLiteral("127.0.0.1"), first.boundPort(), true);
        QSignalSpy states(&second, &BaseLink::stateChanged);
        // The text is the socket's own error description, passed on unchanged.
        QCOMPARE(waitForError(second.open()), std::optional(QStringLiteral("The bound address is already in use")));
        QTRY_COMPARE(statesOf(states), (QList<LinkState>{LinkState::opening, LinkState::failed}));
        // A failed open leaves no port behind.
        QCOMPARE(second.boundPort(), 0);
    }
};

// Provides an event loop without needing a display; the sockets and the QTRY polling depend on it.
QTEST_GUILESS_MAIN(TestTcpServerLink)
#include "test_tcp_server_link.moc"
