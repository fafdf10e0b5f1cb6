// A bridge between a serial port (a pseudo-terminal) and a TCP server
// session: throughput each way alone and both ways at once, and the time a
// small message takes through it on loopback against the same path without
// it. The far ends are threads of their own on plain descriptors, so the
// event loop measured here does only the sessions' and the bridge's work.
//
// Usage: bench_bridge [throughput|latency]

#include "session/app_state.h"
#include "session/session_bridge.h"
#include "support/pattern_stream.h"
#include "support/pty_pair.h"
#include "support/stream_peer.h"
#include "transport/tcp_server_link.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr qint64 streamBytes = 100LL * 1024 * 1024;
// Each writer stays this far ahead of its reader at most: within what the
// bridge queues for a side that lags, so no byte is dropped.
constexpr qint64 window = SessionBridge::maxQueuedBytes / 2;
constexpr int latencySamples = 2000;
constexpr int messageBytes = 16;
// Messages come and go one at a time, as a request and its answer would.
constexpr auto messageSpacing = std::chrono::milliseconds(10);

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

// A serial session on a pty and a TCP server session with one loopback
// client, bridged both ways.
struct Rig {
    PtyPair pty;
    AppState serial;
    AppState server;
    int client = -1;
    std::unique_ptr<SessionBridge> bridge;

    explicit Rig(bool autoReplies)
    {
        for (AppState *state : {&serial, &server}) {
            if (!autoReplies)
                state->settings.autoReplies.clear();
        }
        serial.portScan = [] { return QtFuture::makeReadyFuture(PortScanResult{}); };
        serial.selectPort(pty.path());
        serial.toggleConnection();
        server.settings.channel = ChannelKind::tcpServer;
        server.settings.network.serverBind = QStringLiteral("127.0.0.1");
        server.settings.network.serverPort = 0;
        server.toggleConnection();
        if (!waitFor([&] { return serial.connected && server.connected; }, 5000))
            return;
        client = StreamPeer::connectLoopback(qobject_cast<TcpServerLink *>(server.link())->boundPort());
        if (!waitFor([&] { return server.clients().size() == 1; }, 5000))
            return;
        bridge = std::make_unique<SessionBridge>(serial, server, SessionBridge::Direction::both);
    }
    ~Rig()
    {
        bridge.reset();
        if (client >= 0)
            ::close(client);
    }
    bool ready() const { return bridge != nullptr; }
};

double megabytesPerSecond(qint64 bytes, double seconds)
{
    return seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0;
}

struct Flow {
    double ptyToTcp = 0;
    double tcpToPty = 0;
    bool intact = true;
    qint64 dropped = 0;
};

// Streams `streamBytes` through the bridge in the ways asked.
Flow flood(bool autoReplies, bool ptyToTcp, bool tcpToPty)
{
    Flow flow;
    Rig rig(autoReplies);
    if (!rig.ready()) {
        flow.intact = false;
        return flow;
    }
    const PatternStream toTcp(1);
    const PatternStream toPty(2);
    {
        StreamPeer device(rig.pty.farEnd());
        StreamPeer remote(rig.client);
        if (ptyToTcp) {
            remote.startReading(toTcp, streamBytes);
            device.startWriting(toTcp, streamBytes, &remote, window);
        }
        if (tcpToPty) {
            device.startReading(toPty, streamBytes);
            remote.startWriting(toPty, streamBytes, &device, window);
        }
        const bool done = waitFor(
            [&] { return (!ptyToTcp || remote.readEnded()) && (!tcpToPty || device.readEnded()); }, 600000);
        flow.intact = done && remote.intact() && device.intact()
                      && (!ptyToTcp || remote.received() == streamBytes)
                      && (!tcpToPty || device.received() == streamBytes);
        if (ptyToTcp)
            flow.ptyToTcp = megabytesPerSecond(streamBytes, StreamPeer::seconds(device, remote));
        if (tcpToPty)
            flow.tcpToPty = megabytesPerSecond(streamBytes, StreamPeer::seconds(remote, device));
    }
    flow.dropped = rig.bridge->leftToRight().dropped + rig.bridge->rightToLeft().dropped;
    return flow;
}

void benchThroughput()
{
    std::printf("Throughput, %lld MiB per way, each writer at most %lld MiB ahead of its reader (MB/s)\n",
                static_cast<long long>(streamBytes >> 20), static_cast<long long>(window >> 20));
    std::printf("  %-26s %10s %10s %14s %14s\n", "sessions", "pty->TCP", "TCP->pty", "both: pty->TCP",
                "both: TCP->pty");
    for (const bool autoReplies : {true, false}) {
        const Flow one = flood(autoReplies, true, false);
        const Flow other = flood(autoReplies, false, true);
        const Flow both = flood(autoReplies, true, true);
        const bool intact = one.intact && other.intact && both.intact;
        const qint64 dropped = one.dropped + other.dropped + both.dropped;
        std::printf("  %-26s %10.1f %10.1f %14.1f %14.1f%s\n",
                    autoReplies ? "default (PING rule on)" : "no auto-reply rules", one.ptyToTcp, other.tcpToPty,
                    both.ptyToTcp, both.tcpToPty,
                    intact && dropped == 0 ? "" : "  (bytes lost or altered!)");
    }
}

struct Percentiles {
    double median = 0;
    double p99 = 0;
};

Percentiles percentiles(std::vector<double> micros)
{
    if (micros.empty())
        return {};
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]};
}

// Reads exactly `count` bytes from a non-blocking descriptor, waiting up to a second.
bool readExactly(int fd, char *out, qsizetype count)
{
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    for (qsizetype got = 0; got < count;) {
        if (Clock::now() > deadline)
            return false;
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(fd, out + got, static_cast<size_t>(count - got));
        if (n <= 0 && errno != EAGAIN)
            return false;
        got += std::max<ssize_t>(n, 0);
    }
    return true;
}

// One-way times of small messages written to `in` and read from `out`, on a
// thread of their own while the event loop runs here.
std::vector<double> oneWayTimes(int in, int out)
{
    std::vector<double> micros;
    std::atomic<bool> done = false;
    std::thread sender([&] {
        char message[messageBytes];
        char arrived[messageBytes];
        for (int i = 0; i < latencySamples; ++i) {
            std::fill(std::begin(message), std::end(message), static_cast<char>('a' + i % 26));
            const auto start = Clock::now();
            if (::write(in, message, sizeof message) != static_cast<ssize_t>(sizeof message)
                || !readExactly(out, arrived, sizeof arrived))
                break;
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            std::this_thread::sleep_for(messageSpacing);
        }
        done = true;
    });
    waitFor([&] { return done.load(); }, 600000);
    sender.join();
    return micros;
}

// The same path with no session in it: into a pty's master and out of its
// slave, then into one end of a loopback TCP connection and out of the other.
std::vector<double> directTimes()
{
    PtyPair pty;
    const int slave = ::open(pty.path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    const int sending = StreamPeer::connectLoopback(ntohs(address.sin_port));
    const int receiving = ::accept(listener, nullptr, nullptr);
    ::fcntl(receiving, F_SETFL, O_NONBLOCK);

    std::vector<double> micros;
    char message[messageBytes] = {};
    char arrived[messageBytes];
    for (int i = 0; i < latencySamples; ++i) {
        const auto start = Clock::now();
        if (!pty.send(QByteArray(message, messageBytes)) || !readExactly(slave, arrived, messageBytes)
            || ::write(sending, arrived, messageBytes) != messageBytes
            || !readExactly(receiving, arrived, messageBytes))
            break;
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const int fd : {slave, listener, sending, receiving})
        ::close(fd);
    return micros;
}

void benchLatency()
{
    std::printf("One-way time of a %d-byte message, %d messages %lld ms apart (microseconds)\n", messageBytes,
                latencySamples, static_cast<long long>(messageSpacing.count()));
    const Percentiles direct = percentiles(directTimes());
    Rig rig(true);
    if (!rig.ready()) {
        std::printf("  the sessions did not open\n");
        return;
    }
    const int device = rig.pty.farEnd();
    for (const int fd : {device, rig.client})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const Percentiles toTcp = percentiles(oneWayTimes(device, rig.client));
    const Percentiles toPty = percentiles(oneWayTimes(rig.client, device));
    std::printf("  %-44s %9s %9s\n", "path", "median", "p99");
    std::printf("  %-44s %9.0f %9.0f\n", "pty -> TCP through the bridge", toTcp.median, toTcp.p99);
    std::printf("  %-44s %9.0f %9.0f\n", "TCP -> pty through the bridge", toPty.median, toPty.p99);
    std::printf("  %-44s %9.0f %9.0f\n", "pty, then TCP, with no session (the floor)", direct.median, direct.p99);
    std::printf("  %-44s %9.0f %9.0f\n", "added by sessions and bridge, pty -> TCP", toTcp.median - direct.median,
                toTcp.p99 - direct.p99);
    std::printf("  %-44s %9.0f %9.0f\n", "added by sessions and bridge, TCP -> pty", toPty.median - direct.median,
                toPty.p99 - direct.p99);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Sessions here neither read nor overwrite a real config.xml.
    const QTemporaryDir home;
    qputenv("QUORVIX_HOME", home.path().toLocal8Bit());
    const QString only = app.arguments().value(1);
    if (only.isEmpty() || only == u"throughput")
        benchThroughput();
    if (only.isEmpty() || only == u"latency")
        benchLatency();
    return 0;
}
