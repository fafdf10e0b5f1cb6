// Churns the TCP server channel with the whole window shown: 200 loopback
// clients each connect, send a short line, stay a random moment and leave, in
// a loop, for a while (60 s unless a number of seconds is given). Reports the
// longest event-loop stall seen by a 5 ms timer, how many client rows the
// server tab lists at the end against the clients really connected, and the
// process's file descriptors and resident memory before and after.
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise (xvfb-run -a with
// QT_QPA_PLATFORM=xcb shows it on a virtual display).
#include "proc_status.h"
#include "session/app_state.h"
#include "transport/tcp_server_link.h"
#include "ui/home_page.h"
#include "ui/tabs/tcp_server_tab.h"
#include "ui/window_channel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <ctime>
#include <malloc.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

constexpr int clientCount = 200;
constexpr int tickMs = 5;

// CPU time this thread has used, in microseconds: on a busy machine the wall
// clock also counts the time the thread waited for a processor.
qint64 threadCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Open descriptors by what they refer to (socket, pipe, file path).
QStringList openDescriptors()
{
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System))
        targets << QFile::symLinkTarget(fds.filePath(fd)).section(u'/', -1).section(u':', 0, 1);
    targets.removeAll(QString()); // the listing's own descriptor
    targets.sort();
    return targets;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

// One client's life, over and over: connect, send a line, stay 20..400 ms, leave.
void churn(quint16 port, int id, const std::atomic<bool> &running, std::atomic<long> &sessions)
{
    std::mt19937 random(static_cast<unsigned>(id));
    std::uniform_int_distribution<int> stay(20, 400);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    while (running) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return;
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            const QByteArray line = "client " + QByteArray::number(id) + " hello\n";
            static_cast<void>(::send(fd, line.constData(), static_cast<size_t>(line.size()), MSG_NOSIGNAL));
            std::this_thread::sleep_for(std::chrono::milliseconds(stay(random)));
            ++sessions;
        }
        ::close(fd);
    }
}

// The clients run in a process of their own, as real peers would, so their
// threads do not share this process's time with the window.
int runClients(quint16 port, int seconds)
{
    std::atomic<bool> running{true};
    std::atomic<long> sessions{0};
    std::vector<std::thread> clients;
    for (int id = 0; id < clientCount; ++id)
        clients.emplace_back(churn, port, id, std::cref(running), std::ref(sessions));
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    running = false;
    for (auto &client : clients)
        client.join();
    std::printf("%ld\n", sessions.load());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--clients") == 0)
        return runClients(static_cast<quint16>(atoi(argv[2])), atoi(argv[3]));

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("QUORVIX_HOME", home.path().toUtf8());
    qputenv("QUORVIX_IP_ENDPOINTS", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;

    AppState state;
    state.portScan = [] { return QtFuture::makeReadyFuture(PortScanResult{}); };
    state.interfaceProbe = [] { return QList<NetIface>{}; };
    state.gatewayProbe = [] { return QtFuture::makeReadyFuture(std::optional<QString>()); };
    state.settings.channel = ChannelKind::tcpServer;
    state.settings.network.serverBind = QStringLiteral("127.0.0.1");
    state.settings.network.serverPort = 0;
    WindowChannel window;
    HomePage page(state, window);
    page.resize(1440, 900);
    page.show();
    QTest::qWait(300);
    auto *tab = page.findChild<TcpServerTab *>();
    if (!tab) {
        std::printf("no server tab\n");
        return 1;
    }
    state.toggleConnection();
    if (!QTest::qWaitFor([&] { return state.connected; }, 3000)) {
        std::printf("server did not open\n");
        return 1;
    }
    const quint16 port = qobject_cast<TcpServerLink *>(state.link())->boundPort();
    QTest::qWait(300);
    const QStringList fdsBefore = openDescriptors();
    malloc_trim(0);
    const long rssBefore = static_cast<long>(procStatusKb("VmRSS"));

    // The longest gap between two ticks of a 5 ms timer, beyond its period.
    QElapsedTimer sinceTick;
    qint64 longestStallMs = 0;
    int stallsOver20 = 0;
    int stallsOver50 = 0;
    std::vector<qint64> gaps;
    qint64 lastCpuUs = 0;
    qint64 longestBusyUs = 0;
    std::vector<qint64> busy;
    QTimer meter;
    meter.setTimerType(Qt::PreciseTimer);
    QObject::connect(&meter, &QTimer::timeout, [&] {
        if (sinceTick.isValid()) {
            const qint64 stall = sinceTick.elapsed() - tickMs;
            longestStallMs = std::max(longestStallMs, stall);
            stallsOver20 += stall > 20 ? 1 : 0;
            stallsOver50 += stall > 50 ? 1 : 0;
            gaps.push_back(stall);
            const qint64 used = threadCpuUs() - lastCpuUs;
            longestBusyUs = std::max(longestBusyUs, used);
            busy.push_back(used);
        }
        lastCpuUs = threadCpuUs();
        sinceTick.start();
    });
    meter.start(tickMs);

    auto churningOwner = std::make_unique<QProcess>();
    QProcess &churning = *churningOwner;
    churning.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--clients"), QString::number(port), QString::number(seconds)});
    if (!churning.waitForStarted(5000)) {
        std::printf("clients did not start\n");
        return 1;
    }

    qsizetype mostRows = 0;
    while (churning.state() != QProcess::NotRunning) {
        QTest::qWait(100);
        mostRows = std::max(mostRows, tab->clientRows().size());
    }
    const qint64 stallDuringChurn = longestStallMs;
    const int over20 = stallsOver20;
    const int over50 = stallsOver50;
    std::vector<qint64> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const qint64 p99 = sorted.empty() ? 0 : sorted.at(sorted.size() * 99 / 100);
    const qint64 busiest = longestBusyUs;
    std::sort(busy.begin(), busy.end());
    const qint64 busyP99 = busy.empty() ? 0 : busy.at(busy.size() * 99 / 100);
    const long sessions = QString::fromLatin1(churning.readAllStandardOutput()).trimmed().toLong();
    churningOwner.reset();
    static_cast<void>(QTest::qWaitFor([&] { return state.clients().isEmpty() && tab->clientRows().isEmpty(); }, 5000));
    QTest::qWait(200);
    meter.stop();

    std::printf("churn: %d clients, %d s, %ld client sessions, %s platform\n", clientCount, seconds, sessions,
                qPrintable(QGuiApplication::platformName()));
    std::printf("event-loop stall: longest %lld ms (target < 50), 99th percentile %lld ms; over 20 ms: %d, over "
                "50 ms: %d\n",
                static_cast<long long>(stallDuringChurn), static_cast<long long>(p99), over20, over50);
    std::printf("event-loop work between two ticks (thread CPU time): longest %.1f ms, 99th percentile %.1f ms\n",
                busiest / 1000.0, busyP99 / 1000.0);
    std::printf("load average at the end: %s\n", qPrintable(loadAverage()));
    std::printf("most rows listed: %lld; at the end: %lld rows, %lld clients connected, count \"%s\"\n",
                static_cast<long long>(mostRows), static_cast<long long>(tab->clientRows().size()),
                static_cast<long long>(state.clients().size()), qPrintable(tab->countText()));
    const QStringList fdsAfter = openDescriptors();
    std::printf("threads: %lld after\n",
                static_cast<long long>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::NoDotAndDotDot | QDir::Dirs).size()));
    std::printf("file descriptors: %lld before (%s), %lld after (%s)\n", static_cast<long long>(fdsBefore.size()),
                qPrintable(fdsBefore.join(u' ')), static_cast<long long>(fdsAfter.size()), qPrintable(fdsAfter.join(u' ')));
    const std::size_t logLines = state.logs.size();
    const long rssAfter = static_cast<long>(procStatusKb("VmRSS"));
    // The receive log keeps up to its line limit of what the clients sent;
    // emptied, what is left is what the churn itself kept.
    state.clearLogs();
    QTest::qWait(200);
    malloc_trim(0);
    std::printf("resident memory: %ld KiB before, %ld KiB after, %ld KiB after emptying the log (%zu lines)\n",
                rssBefore, rssAfter, static_cast<long>(procStatusKb("VmRSS")), logLines);
    state.closeLink(true);
    QTest::qWait(100);
    return 0;
}
