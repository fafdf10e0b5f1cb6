// Loopback throughput into the session through each network link, against a
// plain Qt socket of the same kind read in the same run, and a TCP server
// session writing to many clients once a second. The far ends run on their
// own thread with plain system sockets, so the event loop measured here does
// only the receiving side's work.

#include "session/app_state.h"
#include "transport/tcp_server_link.h"
#include "transport/udp_link.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr qint64 streamBytes = 128LL * 1024 * 1024; // a multiple of the session's frame size
constexpr int datagramBytes = 1024;
constexpr int datagramCount = 100000;

// Runs the event loop until `done` holds or the time is up.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake; // so the wait notices the deadline when nothing else happens
    wake.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int connectLoopback(int type, quint16 port)
{
    const int fd = ::socket(AF_INET, type, 0);
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        std::perror("connect");
    return fd;
}

// A listening loopback socket; the port it got goes to `port`.
int listenLoopback(quint16 &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    ::listen(fd, 1);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

void sendStream(int fd, qint64 total)
{
    static const std::vector<char> block(64 * 1024, 'q');
    while (total > 0) {
        const auto n = ::send(fd, block.data(), static_cast<size_t>(std::min<qint64>(total, block.size())), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        total -= n;
    }
    ::close(fd);
}

void sendDatagrams(quint16 port)
{
    const int fd = connectLoopback(SOCK_DGRAM, port);
    const std::vector<char> datagram(datagramBytes, 'u');
    for (int i = 0; i < datagramCount; ++i)
        ::send(fd, datagram.data(), datagram.size(), 0);
    ::close(fd);
}

struct Rate {
    qint64 bytes = 0;
    qint64 ms = 0;
    double mbPerSecond() const { return ms > 0 ? static_cast<double>(bytes) / 1e3 / static_cast<double>(ms) : 0.0; }
};

// Starts the sender and waits until `received` reaches `expected`, or, for
// datagrams that may be lost, until it stops growing after the sender ended.
Rate measure(const std::function<void()> &sender, const std::function<qint64()> &received, qint64 expected,
             bool lossy)
{
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> senderDone = false;
    std::thread thread([&] {
        sender();
        senderDone = true;
    });
    qint64 last = 0;
    qint64 lastGrowthMs = 0;
    qint64 quietSinceMs = -1;
    waitFor(
        [&] {
            const qint64 now = received();
            if (now != last) {
                last = now;
                lastGrowthMs = clock.elapsed();
                quietSinceMs = -1;
            }
            if (now >= expected)
                return true;
            if (!lossy || !senderDone)
                return false;
            if (quietSinceMs < 0)
                quietSinceMs = clock.elapsed();
            return clock.elapsed() - quietSinceMs > 300;
        },
        120000);
    thread.join();
    return {last, lastGrowthMs};
}

void closeSession(AppState &state)
{
    state.toggleConnection();
    waitFor([&] { return !state.link(); }, 5000);
}

bool openSession(AppState &state)
{
    state.toggleConnection();
    return waitFor([&] { return state.connected; }, 5000);
}

// Serves on a system-chosen loopback port; returns it, or 0 when the open failed.
quint16 openServerSession(AppState &state)
{
    state.settings.channel = ChannelKind::tcpServer;
    state.settings.network.serverBind = QStringLiteral("127.0.0.1");
    state.settings.network.serverPort = 0;
    if (!openSession(state))
        return 0;
    return qobject_cast<TcpServerLink *>(state.link())->boundPort();
}

void report(const char *link, const Rate &session, const Rate &plain, qint64 sent)
{
    std::printf("%-11s session %8.1f MB/s (%6.1f%% delivered)   plain reader %8.1f MB/s (%6.1f%% delivered)\n", link,
                session.mbPerSecond(), 100.0 * static_cast<double>(session.bytes) / static_cast<double>(sent),
                plain.mbPerSecond(), 100.0 * static_cast<double>(plain.bytes) / static_cast<double>(sent));
}

void benchTcpClient()
{
    quint16 port = 0;
    int listener = listenLoopback(port);
    AppState state;
    state.settings.channel = ChannelKind::tcpClient;
    state.settings.network.host = QStringLiteral("127.0.0.1");
    state.settings.network.port = port;
    if (!openSession(state))
        return;
    auto serveOne = [&] { sendStream(::accept(listener, nullptr, nullptr), streamBytes); };
    const Rate session = measure(serveOne, [&] { return state.rxBytes; }, streamBytes, false);
    closeSession(state);
    ::close(listener);

    listener = listenLoopback(port);
    QTcpSocket plain;
    qint64 plainBytes = 0;
    QObject::connect(&plain, &QTcpSocket::readyRead, [&] { plainBytes += plain.readAll().size(); });
    plain.connectToHost(QHostAddress::LocalHost, port);
    plain.waitForConnected(5000);
    const Rate direct = measure(serveOne, [&] { return plainBytes; }, streamBytes, false);
    ::close(listener);
    report("TCP client", session, direct, streamBytes);
}

void benchTcpServer()
{
    AppState state;
    const quint16 port = openServerSession(state);
    if (port == 0)
        return;
    const Rate session = measure([&] { sendStream(connectLoopback(SOCK_STREAM, port), streamBytes); },
                                 [&] { return state.rxBytes; }, streamBytes, false);
    closeSession(state);

    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    qint64 plainBytes = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *client = server.nextPendingConnection();
        QObject::connect(client, &QTcpSocket::readyRead, [&, client] { plainBytes += client->readAll().size(); });
    });
    const Rate direct =
        measure([&] { sendStream(connectLoopback(SOCK_STREAM, server.serverPort()), streamBytes); },
                [&] { return plainBytes; }, streamBytes, false);
    report("TCP server", session, direct, streamBytes);
}

void benchUdp()
{
    constexpr qint64 sent = static_cast<qint64>(datagramBytes) * datagramCount;
    AppState state;
    state.settings.channel = ChannelKind::udp;
    state.settings.network.udpLocalPort = QStringLiteral("0");
    state.settings.network.udpHost = QStringLiteral("127.0.0.1");
    state.settings.network.udpPort = 9;
    if (!openSession(state))
        return;
    const quint16 port = qobject_cast<UdpLink *>(state.link())->boundPort();
    const Rate session = measure([&] { sendDatagrams(port); }, [&] { return state.rxBytes; }, sent, true);
    closeSession(state);

    QUdpSocket plain;
    plain.bind(QHostAddress::LocalHost, 0);
    qint64 plainBytes = 0;
    QObject::connect(&plain, &QUdpSocket::readyRead, [&] {
        while (plain.hasPendingDatagrams())
            plainBytes += plain.receiveDatagram().data().size();
    });
    const Rate direct = measure([&] { sendDatagrams(plain.localPort()); }, [&] { return plainBytes; }, sent, true);
    report("UDP", session, direct, sent);
}

// Clients on their own thread connect, then read until told to stop.
void benchServerFanOut(int clientCount, int rounds)
{
    AppState state;
    const quint16 port = openServerSession(state);
    if (port == 0)
        return;

    std::atomic<qint64> received = 0;
    std::atomic<bool> stop = false;
    std::thread clients([&] {
        std::vector<pollfd> fds;
        for (int i = 0; i < clientCount; ++i) {
            const int fd = connectLoopback(SOCK_STREAM, port);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            fds.push_back({fd, POLLIN, 0});
        }
        char buffer[4096];
        while (!stop) {
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            for (pollfd &entry : fds) {
                if (entry.revents & POLLIN) {
                    const auto n = ::read(entry.fd, buffer, sizeof buffer);
                    if (n > 0)
                        received += n;
                }
            }
        }
        for (const pollfd &entry : fds)
            ::close(entry.fd);
    });

    QElapsedTimer clock;
    clock.start();
    const bool allAccepted = waitFor([&] { return state.clients().size() == clientCount; }, 60000);
    const qint64 acceptMs = clock.elapsed();
    const QString message(64, u'm');
    std::vector<qint64> deliveryMs;
    for (int round = 1; allAccepted && round <= rounds; ++round) {
        clock.restart();
        state.sendNow(message);
        const qint64 expected = static_cast<qint64>(round) * message.size() * clientCount;
        waitFor([&] { return received >= expected; }, 30000);
        deliveryMs.push_back(clock.elapsed());
        waitFor([&] { return clock.elapsed() >= 1000; }, 2000);
    }
    stop = true;
    clients.join();
    const qsizetype accepted = state.clients().size();
    const qint64 lastTxBytes = accepted > 0 ? state.clients().back().txBytes : 0;
    closeSession(state);

    if (!allAccepted || deliveryMs.empty()) {
        std::printf("fan-out %5d clients: only %lld accepted in %lld ms\n", clientCount,
                    static_cast<long long>(accepted), static_cast<long long>(acceptMs));
        return;
    }
    std::sort(deliveryMs.begin(), deliveryMs.end());
    std::printf("fan-out %5d clients: all accepted in %5lld ms; one write a second reaches every client in "
                "%lld..%lld ms (median %lld); newest client's txBytes %lld\n",
                clientCount, static_cast<long long>(acceptMs), static_cast<long long>(deliveryMs.front()),
                static_cast<long long>(deliveryMs.back()), static_cast<long long>(deliveryMs[deliveryMs.size() / 2]),
                static_cast<long long>(lastTxBytes));
}

} // namespace

// Runs everything, or only the part named by the first argument:
// "throughput" or "fanout".
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Sessions here neither read nor overwrite a real config.xml.
    const QTemporaryDir home;
    qputenv("QUORVIX_HOME", home.path().toLocal8Bit());
    const QString only = app.arguments().value(1);
    if (only.isEmpty() || only == u"throughput") {
        std::printf("Loopback into the session (bytes counted by rxBytes) vs a plain Qt socket reader\n");
        std::printf("TCP: %lld MB per run; UDP: %d datagrams of %d bytes, sent unpaced\n",
                    static_cast<long long>(streamBytes / 1000000), datagramCount, datagramBytes);
        benchTcpClient();
        benchTcpServer();
        benchUdp();
    }
    if (only.isEmpty() || only == u"fanout") {
        for (int clients : {200, 1000, 2000})
            benchServerFanOut(clients, 5);
    }
    return 0;
}
