// How fast the serial link is over a pseudo-terminal pair: latency from bytes
// written at the far end to the data event, throughput against `cat` reading
// the same kind of pair, and the CPU an open idle port costs.
//
// Run it plain for the termios path, or with LD_PRELOAD naming the test shim
// (build/.../tests/libpty_serial_shim.so) for the libserialport path.

#include "transport/serial_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFuture>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int latencySamples = 2000;
constexpr qint64 throughputBytes = 64LL * 1024 * 1024;
constexpr int idleSeconds = 10;

struct Pty {
    int master = -1;
    int slave = -1;
    QString path;

    Pty()
    {
        char name[128] = {};
        ::openpty(&master, &slave, name, nullptr, nullptr);
        path = QString::fromLocal8Bit(name);
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
    }
    ~Pty()
    {
        ::close(master);
        ::close(slave);
    }
};

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Writes `total` bytes to `fd` in 64 KiB blocks, as fast as the pty takes them.
std::thread startWriter(int fd, qint64 total)
{
    return std::thread([fd, total] {
        std::vector<char> block(64 * 1024, 'x');
        for (qint64 sent = 0; sent < total;) {
            const ssize_t n = ::write(fd, block.data(), static_cast<size_t>(std::min<qint64>(total - sent, block.size())));
            if (n <= 0)
                return;
            sent += n;
        }
    });
}

bool openLink(SerialLink &link)
{
    QFuture<void> opened = link.open();
    try {
        opened.waitForFinished();
    } catch (const std::exception &error) {
        std::printf("open failed: %s\n", error.what());
        return false;
    }
    return true;
}

void measureLatency()
{
    Pty pty;
    SerialLink link(pty.path, SerialParams{});
    if (!openLink(link))
        return;
    std::vector<double> micros;
    QElapsedTimer clock;
    QEventLoop done;
    auto sendOne = [&] {
        clock.start();
        (void)::write(pty.master, "x", 1);
    };
    QObject::connect(&link, &BaseLink::dataReceived, &link, [&](const QByteArray &) {
        micros.push_back(clock.nsecsElapsed() / 1000.0);
        if (micros.size() == latencySamples)
            done.quit();
        else
            QTimer::singleShot(1, &link, sendOne);
    });
    QTimer::singleShot(0, &link, sendOne);
    done.exec();
    std::sort(micros.begin(), micros.end());
    std::printf("latency over %d one-byte writes: median %.0f us, p99 %.0f us, max %.0f us\n", latencySamples,
                micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.back());
    link.close();
}

void measureThroughput()
{
    double linkMBps = 0;
    {
        Pty pty;
        SerialLink link(pty.path, SerialParams{});
        if (!openLink(link))
            return;
        qint64 received = 0;
        qint64 chunks = 0;
        QEventLoop done;
        QObject::connect(&link, &BaseLink::dataReceived, &link, [&](const QByteArray &chunk) {
            received += chunk.size();
            ++chunks;
            if (received >= throughputBytes)
                done.quit();
        });
        QElapsedTimer clock;
        clock.start();
        std::thread writer = startWriter(pty.master, throughputBytes);
        done.exec();
        linkMBps = throughputBytes / 1048576.0 / (clock.nsecsElapsed() / 1e9);
        writer.join();
        std::printf("throughput, serial link: %.0f MiB/s (%lld chunks, %.0f bytes each on average)\n", linkMBps,
                    static_cast<long long>(chunks), double(received) / chunks);
        link.close();
    }
    {
        Pty pty;
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start(QStringLiteral("cat"), {pty.path});
        cat.waitForStarted();
        spin(200); // cat has opened the slave
        QElapsedTimer clock;
        clock.start();
        std::thread writer = startWriter(pty.master, throughputBytes);
        writer.join();
        // The rest is read once the slave's input queue, which cat drains, is empty.
        for (int waiting = 1; waiting > 0;) {
            ::ioctl(pty.slave, FIONREAD, &waiting);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const double catMBps = throughputBytes / 1048576.0 / (clock.nsecsElapsed() / 1e9);
        cat.kill();
        cat.waitForFinished();
        std::printf("throughput, cat:         %.0f MiB/s (link/cat = %.2f)\n", catMBps, linkMBps / catMBps);
    }
}

void measureIdleCpu()
{
    Pty pty;
    SerialLink link(pty.path, SerialParams{});
    if (!openLink(link))
        return;
    const double before = cpuSeconds();
    spin(idleSeconds * 1000);
    const double used = cpuSeconds() - before;
    std::printf("idle open port: %.3f s CPU over %d s (%.3f %%)\n", used, idleSeconds, used / idleSeconds * 100);
    link.close();

    // For comparison, a 5 ms timer that asks the port what is waiting.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&pty] {
        int waiting = 0;
        ::ioctl(pty.slave, FIONREAD, &waiting);
    });
    poll.start(5);
    const double pollBefore = cpuSeconds();
    spin(idleSeconds * 1000);
    const double pollUsed = cpuSeconds() - pollBefore;
    std::printf("a 5 ms poll instead:  %.3f s CPU over %d s (%.3f %%)\n", pollUsed, idleSeconds,
                pollUsed / idleSeconds * 100);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    measureLatency();
    measureThroughput();
    measureIdleCpu();
    return 0;
}
