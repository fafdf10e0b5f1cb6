/*
 * Checks the signal rules of BaseLink and then TcpClientLink over loopback connections. Mostly a
 * QTcpServer in the same thread plays the peer, so both ends progress only while events run, which
 * is why results are polled with QTRY macros. Errors come back through the futures and are read
 * with waitForError, while spies collect states and data on the side. A test that looks at states
 * creates its spy before open(), or the first one could be missed.
 */
#include "support/abortive_close.h"
#include "support/future_wait.h"
#include "support/link_states.h"
#include "support/stalled_listener.h"
#include "transport/tcp_client_link.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Exposes the protected emit helpers of the link base.
class ProbeLink : public BaseLink {
public:
    QFuture<void> open() override { return {}; }
    QFuture<void> write(const QByteArray &) override { return {}; }
    // Ends the emitting side as a real link does when it closes; the emit helpers are silent
    // afterwards.
    QFuture<void> close() override
    {
        disposeControllers();
        return {};
    }
    QString label() const override { return {}; }
    using BaseLink::emitData;
    using BaseLink::emitState;
};

} // namespace

class TestTcpClientLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Calls the emit helpers directly, so the delivery rules are tested without a socket.
    void emitsAreQueuedCopiedAndEndAtClose()
    {
        ProbeLink link;
        QSignalSpy data(&link, &BaseLink::dataReceived);
        QSignalSpy states(&link, &BaseLink::stateChanged);
        QByteArray buffer("abc");
        link.emitData(buffer);
        // Empty data makes no signal: the count below stays at one although emitData was called
        // twice.
        link.emitData(QByteArray());
        link.emitState(LinkState::open);
        // Changed after the emit but before delivery. The receiver still gets "abc", so a caller
        // may reuse its buffer at once.
        buffer[0] = 'X';
        QCOMPARE(data.size(), 0); // never from inside the emitting call
        QTRY_COMPARE(data.size(), 1);
        QCOMPARE(data.at(0).at(0).toByteArray(), QByteArray("abc"));
        QCOMPARE(states.size(), 1);

        link.close();
        link.emitData("late");
        link.emitState(LinkState::failed);
        // Gives a wrongly queued signal time to arrive before the counts are compared again.
        QTest::qWait(20);
        QCOMPARE(data.size(), 1);
        QCOMPARE(states.size(), 1);
    }

    void opensWritesReceivesAndCloses()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TcpClientLink link(QStringLiteral("127.0.0.1"), server.serverPort(), 5000);
        QCOMPARE(link.label(), QStringLiteral("TCP 127.0.0.1:%1").arg(server.serverPort()));
        QSignalSpy states(&link, &BaseLink::stateChanged);
        QSignalSpy data(&link, &BaseLink::dataReceived);

        QCOMPARE(waitForError(link.open()), std::nullopt);
        QTRY_COMPARE(statesOf(states), (QList<LinkState>{LinkState::opening, LinkState::open}));
        QTRY_VERIFY(server.hasPendingConnections());
        // The socket is a child of the server and lives as long as it does, so the test does not
        // delete it.
        QTcpSocket *peer = server.nextPendingConnection();

        // The length is given because the data begins with a zero byte, where a plain C string
        // would end.
        QCOMPARE(waitForError(link.write(QByteArray("\x00\x01hello", 7))), std::nullopt);
        QTRY_COMPARE(peer->bytesAvailable(), 7);
        QCOMPARE(peer->readAll(), QByteArray("\x00\x01hello", 7));

        peer->write("reply");
        QTRY_VERIFY(!data.isEmpty());
        QByteArray received;
        // TCP keeps no message borders, so the reply may come in several signals; only the joined
        // bytes are compared.
        for (const auto &args : data)
            received += args.at(0).toByteArray();
        QCOMPARE(received, QByteArray("reply"));

        link.close();
        QTRY_COMPARE(statesOf(states).last(), LinkState::closed);
        QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(waitForError(link.write("x")), std::optional(QStringLiteral("Bad state: TCP 未连接")));
    }

    // A peer that never reads: sends past the bound are refused (memory stays
    // bounded), the connection stays, and sends go through again once it reads.
    void aPeerThatNeverReadsBoundsTheBacklog()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TcpClientLink link(QStringLiteral("127.0.0.1"), server.serverPort(), 5000);
        QCOMPARE(waitForError(link.open()), std::nullopt);
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket *peer = server.nextPendingConnection();
        // Qt stops reading from the socket once 4096 bytes are waiting, so the system's buffers
        // fill up and the data backs up into the link.
        peer->setReadBufferSize(4096);

        const QByteArray chunk(1024 * 1024, 'b');
        const QString refused = QStringLiteral("对端未读取数据，待发送超过 4 MB，本次发送被拒绝");
        std::optional<QString> failure;
        qint64 accepted = 0;
        // A refused write is finished as soon as it returns, while an accepted one may still be
        // pending and counts as accepted. The limit of 64 rounds ends the loop if no refusal
        // comes.
        for (int i = 0; i < 64 && !failure; ++i) {
            QFuture<void> written = link.write(chunk);
            if (written.isFinished())
                failure = waitForError(written);
            accepted += failure ? 0 : chunk.size();
            QTest::qWait(1);
        }
        QCOMPARE(failure, std::optional(refused));
        // The system's own buffers take some data on top of the 4 MB bound, so this is a loose
        // ceiling of 32 MB instead of an exact figure.
        QVERIFY(accepted < 32 * chunk.size());

        peer->setReadBufferSize(0);
        qint64 received = 0;
        // The expression is evaluated anew on each try, and each time adds what has arrived since.
        QTRY_VERIFY_WITH_TIMEOUT((received += peer->readAll().size()) >= accepted, 20000);
        QCOMPARE(waitForError(link.write("more")), std::nullopt);
        link.close();
    }

    void writeBeforeOpenIsAStateError()
    {
        TcpClientLink link(QStringLiteral("192.168.1.10"), 9000, 5000);
        QCOMPARE(link.label(), QStringLiteral("TCP 192.168.1.10:9000"));
        QCOMPARE(waitForError(link.write("x")), std::optional(QStringLiteral("Bad state: TCP 未连接")));
    }

    void refusedConnectionFails()
    {
        quint16 closedPort = 0;
        {
            // The system picks a free port for the probe. Leaving the block closes it again, so
            // the number is very likely one where nobody listens.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        TcpClientLink link(QStringLiteral("127.0.0.1"), closedPort, 5000);
        QSignalSpy states(&link, &BaseLink::stateChanged);
        const auto error = waitForError(link.open());
        QVERIFY(error.has_value());
        QVERIFY2(error->contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(*error));
        QTRY_COMPARE(statesOf(states), (QList<LinkState>{LinkState::opening, LinkState::failed}));
    }

    void connectTimeoutFails()
    {
        StalledListener stalled;
        // The last argument is the connect timeout in milliseconds, kept short because the test
        // has to wait it out.
        TcpClientLink link(QStringLiteral("127.0.0.1"), stalled.port(), 300);
        QSignalSpy states(&link, &BaseLink::stateChanged);
        const auto error = waitForError(link.open());
        QCOMPARE(error, std::optional(QStringLiteral("Connection timed out")));
        QTRY_COMPARE(statesOf(states), (QList<LinkState>{LinkState::opening, LinkState::failed}));
    }

    void portsOutsideTheRangeAreRefused_data()
    {
        QTest::addColumn<int>("port");
        QTest::newRow("0") << 0;
        QTest::newRow("negative") << -1;
        QTest::newRow("65536") << 65536;
        // Cut to 16 bits, 70000 becomes 70000 - 65536 = 4464, a valid but wrong port. The link
        // therefore takes an int and checks the range before narrowing.
        QTest::newRow("70000 (would wrap to 4464)") << 70000;
    }
    void portsOutsideTheRangeAreRefused()
    {
        QFETCH(int, port);
        TcpClientLink link(QStringLiteral("127.0.0.1"), port, 5000);
        QSignalSpy states(&link, &BaseLink::stateChanged);
        QCOMPARE(waitForError(link.open()), std::optional(QStringLiteral("Invalid port: %1").arg(port)));
        QTRY_COMPARE(statesOf(states), (QList<LinkState>{LinkState::opening, LinkState::failed}));
        QCOMPARE(waitForError(link.write("x")), std::optional(QStringLiteral("Bad state: TCP 未连接")));
    }

    // Both endings finish with closed; a reset puts failed before it, so an owner can tell a lost
    // connection from an orderly one.
    void peerEndEmitsClosedAndAResetFailsFirst_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QList<LinkState>>("after");
        QTest::newRow("close") << false << QList<LinkState>{LinkState::closed};
        QTest::newRow("reset") << true << QList<LinkState>{LinkState::failed, LinkState::closed};
    }
    void peerEndEmitsClosedAndAResetFailsFirst()
    {
        QFETCH(bool, reset);
        QFETCH(QList<LinkState>, after);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TcpClientLink link(QStringLiteral("127.0.0.1"), server.serverPort(), 5000);
        QSignalSpy states(&link, &BaseLink::stateChanged);
        QCOMPARE(waitForError(link.open()), std::nullopt);
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket *peer = server.nextPendingConnection();
        // Must be set before close(), which then drops the connection with a reset instead of the
        // normal ending.
        if (reset)
            QVERIFY(resetOnClose(*peer));
        peer->close();
        // closed comes last in both rows, so once it is there the whole sequence can be compared.
        QTRY_COMPARE(statesOf(states).last(), LinkState::closed);
        QCOMPARE(statesOf(states), (QList<LinkState>{LinkState::opening, LinkState::open} + after));
    }
};

QTEST_GUILESS_MAIN(TestTcpClientLink)
#include "test_tcp_client_link.moc"
