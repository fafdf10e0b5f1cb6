// The receive view's cost on the UI thread: opening, paging and jumping to the
// end of a full 100000-line log in hex view; then a loopback TCP flood into an
// open session for a while, shown in the window and with the session alone,
// reporting the longest stall of the event loop, how often the view and the
// counters were refreshed, and the memory held.
//
// Usage: bench_receive_view [flood seconds, default 30]

#include "proc_status.h"
#include "host/app_window.h"
#include "session/workspace.h"
#include "session/app_state.h"
#include "ui/home_page.h"
#include "ui/receive/footer.h"
#include "ui/receive/log_view.h"
#include "ui/receive/receive_panel.h"
#include "ui/right_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Times `step` `count` times, each after an untimed `setup`; prints the mean and the worst.
void timeSteps(const char *what, int count, const std::function<void()> &step,
               const std::function<void()> &setup = [] {})
{
    double worst = 0;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        step();
        const double ms = msSince(timer);
        worst = std::max(worst, ms);
        total += ms;
    }
    std::printf("  %-34s mean %6.2f ms  worst %6.2f ms  (%d runs)\n", what, total / count, worst, count);
}

void fullLog(int maxLines, int lineBytes)
{
    Workspace workspace;
    AppState &state = workspace.session(0);
    state.settings.app.maxLines = maxLines;
    state.settings.receive.hexView = true;
    state.settings.autoReplies.clear();
    const QByteArray frame(lineBytes, '\x5A');
    for (int i = 0; i < state.settings.app.maxLines; ++i)
        state.addRx(frame, QStringLiteral("127.0.0.1:9000"));
    std::printf("full log: %zu lines of %d bytes, hex view, window 1440 x 900\n", state.logs.size(), lineBytes);

    QElapsedTimer open;
    open.start();
    AppWindow window(workspace);
    window.open();
    window.window().resize(1440, 900);
    window.window().repaint();
    std::printf("  %-34s %6.2f ms\n", "open the window (build + paint)", msSince(open));
    {
        // The receive panel alone, as the window's other parts are not the log's cost.
        QElapsedTimer build;
        build.start();
        ReceivePanel panel(state);
        panel.resize(1079, 700);
        panel.show();
        panel.repaint();
        std::printf("  %-34s %6.2f ms\n", "open the receive panel alone", msSince(build));
    }

    auto *view = window.page().findChild<LogView *>();
    QWidget *viewport = view->viewport();
    const double page = viewport->height();
    view->scrollToEnd();
    QCoreApplication::processEvents();
    timeSteps("page up + paint", 200, [&] {
        view->scrollBy(-page);
        viewport->repaint();
    });
    const auto press = [view](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    };
    timeSteps(
        "jump to the top (Home) + paint", 50,
        [&] {
            press(Qt::Key_Home);
            viewport->repaint();
        },
        [&] { view->scrollToEnd(); });
    timeSteps(
        "jump to the end (End) + paint", 50,
        [&] {
            press(Qt::Key_End);
            viewport->repaint();
        },
        [&] { press(Qt::Key_Home); });
    timeSteps("new line at the limit + refresh", 200, [&] {
        state.addRx(frame, QStringLiteral("127.0.0.1:9000"));
        view->refresh();
        viewport->repaint();
    });
}

// Nanoseconds per received 64-byte line in hex view, without and with a log file.
void logFileCost()
{
    constexpr int lines = 200000;
    const QByteArray frame(64, '\x5A');
    for (const bool toFile : {false, true}) {
        QTemporaryDir folder;
        AppState state;
        state.settings.autoReplies.clear();
        state.settings.receive.hexView = true;
        state.settings.app.logToFile = toFile;
        state.settings.app.logDir = folder.path();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < lines; ++i)
            state.addRx(frame, QStringLiteral("127.0.0.1:9000"));
        state.logFile.close();
        std::printf("per line %s a log file: %6.0f ns\n", toFile ? "with" : "without",
                    static_cast<double>(timer.nsecsElapsed()) / lines);
    }
}

// A loopback peer on its own thread writing as fast as the socket takes it.
class FloodPeer {
public:
    FloodPeer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            const int fd = ::accept(listener_, nullptr, nullptr);
            const std::vector<char> block(64 * 1024, 'q');
            while (!stop_ && fd >= 0) {
                if (::send(fd, block.data(), block.size(), MSG_NOSIGNAL) <= 0)
                    break;
            }
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~FloodPeer()
    {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    quint16 port() const { return port_; }

private:
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// Counts paints of a widget and the longest time between two of them.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;
    double longestGapMs = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (paints > 0)
                longestGapMs = std::max(longestGapMs, msSince(sinceLast_));
            sinceLast_.start();
            ++paints;
        }
        return false;
    }

private:
    QElapsedTimer sinceLast_;
};

void flood(int seconds, bool shown)
{
    FloodPeer peer;
    Workspace workspace;
    AppState &state = workspace.session(0);
    state.settings.autoReplies.clear();
    state.settings.receive.hexView = true;
    state.settings.channel = ChannelKind::tcpClient;
    state.settings.network.host = QStringLiteral("127.0.0.1");
    state.settings.network.port = peer.port();

    std::unique_ptr<AppWindow> window;
    std::unique_ptr<PaintWatch> viewPaints;
    std::unique_ptr<PaintWatch> footerPaints;
    if (shown) {
        window = std::make_unique<AppWindow>(workspace);
        window->open();
        window->window().resize(1440, 900);
        auto *panel = window->page().findChild<ReceivePanel *>();
        viewPaints = std::make_unique<PaintWatch>(panel->logView()->viewport());
        footerPaints = std::make_unique<PaintWatch>(panel->footer());
    }
    const qint64 startKiB = procStatusKb("VmRSS");

    // A 1 ms ticker: the longest gap between its ticks is the longest stall.
    QElapsedTimer sinceTick;
    double longestStallMs = 0;
    int stallsOver20 = 0;
    int stallsOver50 = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (sinceTick.isValid()) {
            const double gap = msSince(sinceTick);
            longestStallMs = std::max(longestStallMs, gap);
            stallsOver20 += gap > 20 ? 1 : 0;
            stallsOver50 += gap > 50 ? 1 : 0;
        }
        sinceTick.start();
    });
    qint64 peakKiB = startKiB;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peakKiB = std::max(peakKiB, procStatusKb("VmRSS")); });

    state.openLink();
    QElapsedTimer run;
    run.start();
    while (!state.connected && run.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ticker.start(1);
    sampler.start(500);
    const qint64 startBytes = state.rxBytes;
    run.start();
    // The first second settles the window; stalls are counted after it.
    bool settled = false;
    while (run.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (!settled && run.elapsed() > 1000) {
            settled = true;
            longestStallMs = 0;
            stallsOver20 = stallsOver50 = 0;
            if (viewPaints) {
                viewPaints->longestGapMs = 0;
                footerPaints->longestGapMs = 0;
            }
        }
    }
    ticker.stop();
    const double mb = static_cast<double>(state.rxBytes - startBytes) / 1e6;
    std::printf("flood %d s, %s: %.0f MB received (%.1f MB/s), %lld lines, log %zu / %d lines\n", seconds,
                shown ? "window shown" : "session alone", mb, mb / seconds, static_cast<long long>(state.rxFrames),
                state.logs.size(), state.settings.app.maxLines);
    std::printf("  longest event-loop stall %.1f ms; stalls over 20 ms: %d, over 50 ms: %d\n", longestStallMs,
                stallsOver20, stallsOver50);
    if (shown) {
        std::printf("  log view painted %d times (%.1f /s), longest gap %.1f ms\n", viewPaints->paints,
                    viewPaints->paints / static_cast<double>(seconds), viewPaints->longestGapMs);
        std::printf("  footer painted %d times (%.1f /s), longest gap %.1f ms\n", footerPaints->paints,
                    footerPaints->paints / static_cast<double>(seconds), footerPaints->longestGapMs);
    }
    std::printf("  resident memory %lld MiB at start, %lld MiB peak\n", startKiB / 1024, peakKiB / 1024);
    state.closeLink(true);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    fullLog(100000, 64);
    // The lines a flood makes: every frame closed at the session's frame limit.
    fullLog(20000, static_cast<int>(AppState::maxFrameBytes));
    logFileCost();
    flood(seconds, true);
    flood(seconds, false);
    return 0;
}
