#pragma once

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// Whether this thread's event loop stalls, told apart from a machine too busy
// to run anything: a second thread ticks alongside, and a pause of the event
// loop counts only while that thread kept ticking.
class EventLoopWatch {
public:
    static constexpr std::chrono::milliseconds tick{10};
    static constexpr std::chrono::milliseconds stallBound{100};

    // Runs the event loop for `ms`; false when it stalled past stallBound.
    bool runFor(int ms)
    {
        std::atomic<bool> running{true};
        std::thread reference([&] {
            while (running) {
                std::this_thread::sleep_for(tick);
                const std::lock_guard lock(mutex_);
                referenceTicks_.push_back(Clock::now());
            }
        });
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] { loopTicks_.push_back(Clock::now()); });
        loopTicks_.push_back(Clock::now());
        timer.start(tick);
        QTest::qWait(ms);
        timer.stop();
        loopTicks_.push_back(Clock::now());
        running = false;
        reference.join();
        return std::none_of(loopTicks_.cbegin() + 1, loopTicks_.cend(), [&](const Clock::time_point &end) {
            const Clock::time_point start = *(&end - 1);
            return end - start > stallBound && referenceRanThrough(start, end);
        });
    }

private:
    using Clock = std::chrono::steady_clock;

    // The reference thread ticked at its pace all through [start, end].
    bool referenceRanThrough(Clock::time_point start, Clock::time_point end) const
    {
        Clock::time_point last = start;
        for (const Clock::time_point &t : referenceTicks_) {
            if (t <= start || t > end)
                continue;
            if (t - last > stallBound / 2)
                return false;
            last = t;
        }
        return end - last <= stallBound / 2;
    }

    std::mutex mutex_;
    std::vector<Clock::time_point> referenceTicks_;
    std::vector<Clock::time_point> loopTicks_;
};
