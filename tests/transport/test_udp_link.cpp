/*
 * Checks UdpLink against plain QUdpSockets on the loopback interface, covering datagram
 * boundaries, sender texts, errors on open and on write, broadcast and multicast. Peers bind to
 * port 0 and pass the port they got to the link, or read the link's own through boundPort() after
 * the open, so no fixed port has to be free. Outgoing data is collected with datagramsAt(), while
 * incoming data and state changes are watched through signal spies.
 */
#include "support/future_wait.h"
#include "support/link_states.h"
#include "transport/udp_link.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

namespace {

// Returns an invalid interface when the machine has no loopback, which the group test checks
// before using it.
QNetworkInterface loopbackInterface()
{
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &candidate : all) {
        if (candidate.flags().testFlag(QNetworkInterface::IsLoopBack))
            return candidate;
    }
    return {};
}

// Datagrams that reach `socket` within a generous wait, each as it arrived.
QList<QByteArray> datagramsAt(QUdpSocket &socket, int expected)
{
    QList<QByteArray> received;
    // Empties the socket on each poll and keeps one list entry per datagram, so merged or split
    // writes would show. With `expected` 0 the condition holds at once, and the function then only
    // waits 100 ms for something that should not come. After a timeout it returns what it has, and
    // the caller's comparison reports the difference.
    auto collect = [&] {
        while (socket.hasPendingDatagrams())
            received << socket.receiveDatagram().data();
        return received.size() >= expected;
    };
    // Once the expected ones are in, anything beyond them would show up soon.
    if (QTest::qWaitFor(collect, 5000)) {
        QTest::qWait(100);
        collect();
    }
    return received;
}

} // namespace

class TestUdpLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labelNamesTheRemoteEnd()
    {
        // Shows the remote address and port; the local port 5000 does not appear.
        QCOMPARE(UdpLink(5000, QStringLiteral("192.168.1.10"), 9000, false).label(),
                 QStringLiteral("UDP 192.168.1.10:9000"));
    }

    void eachWriteIsOneDatagram()
    {
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
        UdpLink link(0, QStringLiteral("127.0.0.1"), peer.localPort(), false);
        QSignalSpy states(&link, &BaseLink::stateChanged);
        QCOMPARE(waitForError(link.open()), std::nullopt);
        QVERIFY(link.boundPort() != 0);
        QTRY_COMPARE(statesOf(states), (QList<LinkState>{LinkState::opening, LinkState::open}));

        QVERIFY(!waitForError(link.write("abc")));
        QVERIFY(!waitForError(link.write("defgh")));
        // Three and five bytes must arrive as two datagrams, not as one of eight.
        QCOMPARE(datagramsAt(peer, 2), (QList<QByteArray>{"abc", "defgh"}));

        link.close();
        QTRY_COMPARE(statesOf(states).last(), LinkState::closed);
        // After the close a write reports an error through its future.
        QCOMPARE(waitForError(link.write("x")), std::optional(QStringLiteral("Bad state: UDP 未打开")));
    }

    void datagramsCarryTheirSender()
    {
        // Neither sender below is the link's configured remote end, so this also shows that
        // reception is not limited to that address.
        UdpLink link(0, QStringLiteral("127.0.0.1"), 9, false);
        QVERIFY(!waitForError(link.open()));
        QSignalSpy data(&link, &BaseLink::dataReceived);
        QUdpSocket first;
        QUdpSocket second;
        QVERIFY(first.bind(QHostAddress::LocalHost, 0));
        QVERIFY(second.bind(QHostAddress::LocalHost, 0));
        first.writeDatagram("12345", QHostAddress::LocalHost, link.boundPort());
        // Waiting here before the second send fixes which datagram comes first, as the checks by
        // index need.
        QTRY_COMPARE(data.size(), 1);
        second.writeDatagram("1234567", QHostAddress::LocalHost, link.boundPort());
        QTRY_COMPARE(data.size(), 2);
        QCOMPARE(data.at(0).at(0).toByteArray(), QByteArray("12345"));
        QCOMPARE(data.at(0).at(1).toString(), QStringLiteral("127.0.0.1:%1").arg(first.localPort()));
        QCOMPARE(data.at(1).at(0).toByteArray(), QByteArray("1234567"));
        QCOMPARE(data.at(1).at(1).toString(), QStringLiteral("127.0.0.1:%1").arg(second.localPort()));
        link.close();
    }

    void writeFailures_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("host name") << QStringLiteral("localhost") << QByteArray("x")
                                   << QStringLiteral("Invalid address: localhost");
        // An IPv4 datagram carries at most 65507 bytes (65535 less 20 for the IP header and 8 for
        // the UDP header), so 70000 cannot be sent whole.
        QTest::newRow("too large") << QStringLiteral("127.0.0.1") << QByteArray(70000, 'x')
                                   << QStringLiteral("Datagram was too large to send");
    }
    void writeFailures()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        UdpLink link(0, host, 9, false);
        // Opening succeeds even with a host name as the remote; the address error appears only
        // with the write.
        QVERIFY(!waitForError(link.open()));
        QCOMPARE(waitForError(link.write(bytes)), std::optional(error));
        // The link stays usable.
        QVERIFY(link.boundPort() != 0);
        link.close();
    }

    void bindingATakenPortFails()
    {
        QUdpSocket owner;
        // Refusing to share the address keeps a second socket from binding to the same port.
        QVERIFY(owner.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
        UdpLink link(owner.localPort(), QStringLiteral("127.0.0.1"), 9, false);
        QSignalSpy states(&link, &BaseLink::stateChanged);
        QCOMPARE(waitForError(link.open()), std::optional(QStringLiteral("The bound address is already in use")));
        QTRY_COMPARE(statesOf(states), (QList<LinkState>{LinkState::opening, LinkState::failed}));
    }

    void broadcastNeedsPermission_data()
    {
        QTest::addColumn<bool>("broadcast");
        QTest::newRow("permitted") << true;
        QTest::newRow("not permitted") << false;
    }
    void broadcastNeedsPermission()
    {
        QFETCH(bool, broadcast);
        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress::AnyIPv4, 0));
        UdpLink link(0, QStringLiteral("127.255.255.255"), listener.localPort(), broadcast);
        QVERIFY(!waitForError(link.open()));
        const auto error = waitForError(link.write("all"));
        QCOMPARE(error.has_value(), !broadcast);
        // Without permission the write must fail and the listener must also stay silent.
        QCOMPARE(datagramsAt(listener, broadcast ? 1 : 0), broadcast ? QList<QByteArray>{"all"} : QList<QByteArray>{});
        link.close();
    }

    void joinsItsGroupOnLoopback()
    {
        const QString group = QStringLiteral("239.255.43.21");
        const QNetworkInterface loopback = loopbackInterface();
        QVERIFY(loopback.isValid());
        QUdpSocket member;
        QVERIFY(member.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::ShareAddress));
        // Membership belongs to one interface, so both sides name the loopback explicitly rather
        // than leave the choice to the system.
        QVERIFY(member.joinMulticastGroup(QHostAddress(group), loopback));

        // The group is given twice: as the destination of writes and as the group to join for
        // receiving.
        UdpLink link(0, group, member.localPort(), false, UdpMulticast{group, loopback});
        QVERIFY(!waitForError(link.open()));
        QSignalSpy data(&link, &BaseLink::dataReceived);

        // The link's own datagram to the group reaches the other member.
        QVERIFY(!waitForError(link.write("to group")));
        QCOMPARE(datagramsAt(member, 1), QList<QByteArray>{"to group"});

        // And the link hears the group through its membership.
        member.setMulticastInterface(loopback);
        member.writeDatagram("from member", QHostAddress(group), link.boundPort());
        // The link's own datagram went to the member's port, not to the link's, so the member's
        // reply is the only one counted.
        QTRY_COMPARE(data.size(), 1);
        QCOMPARE(data.at(0).at(0).toByteArray(), QByteArray("from member"));
        link.close();
    }

    void groupThatIsNotMulticastFailsTheOpen()
    {
        UdpLink link(0, QStringLiteral("127.0.0.1"), 9, false, UdpMulticast{QStringLiteral("10.1.2.3"), loopbackInterface()});
        QSignalSpy states(&link, &BaseLink::stateChanged);
        QCOMPARE(waitForError(link.open()), std::optional(QStringLiteral("Not a multicast address: 10.1.2.3")));
        QTRY_COMPARE(statesOf(states), (QList<LinkState>{LinkState::opening, LinkState::failed}));
        QCOMPARE(link.boundPort(), 0);
    }
};

// Supplies the event loop that the sockets and spies need, without a display.
QTEST_GUILESS_MAIN(TestUdpLink)
#include "test_udp_link.moc"
