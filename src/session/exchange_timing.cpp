#include "session/exchange_timing.h"

#include <chrono>

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

ExchangeTiming::ExchangeTiming(QObject *parent)
    : QObject(parent),
      clock([] { return duration_cast<microseconds>(std::chrono::steady_clock::now().time_since_epoch()); })
{
    timer_.setSingleShot(true);
    // Reply times are read to 0.1 ms; a coarse timer would report time-outs late.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ExchangeTiming::expire);
}

void ExchangeTiming::setTimeoutMs(int ms)
{
    if (std::exchange(timeoutMs_, ms) != ms)
        armTimer();
}

void ExchangeTiming::sent(const std::optional<Modbus::Message> &request)
{
    if (qsizetype(waiting_.size()) >= maxWaiting)
        timeOutOldest();
    waiting_.push_back({clock(), request});
    armTimer();
}

std::optional<double> ExchangeTiming::received(RxTime firstByte, const std::optional<Modbus::Message> &response)
{
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        // A frame that began before the send ended is no answer to it.
        if (firstByte < it->end)
            break;
        if (response && it->request && !Modbus::answers(*response, *it->request))
            continue;
        const double ms = double((firstByte - it->end).count() / 100) / 10;
        waiting_.erase(it);
        stats_.replied(ms);
        armTimer();
        return ms;
    }
    return std::nullopt;
}

void ExchangeTiming::reset()
{
    forgetWaiting();
    stats_.reset();
}

void ExchangeTiming::forgetWaiting()
{
    waiting_.clear();
    timer_.stop();
}

void ExchangeTiming::timeOutOldest()
{
    waiting_.pop_front();
    stats_.timedOut();
    Q_EMIT timedOut(timeoutMs_);
}

void ExchangeTiming::expire()
{
    const RxTime now = clock();
    while (timeoutMs_ > 0 && !waiting_.empty() && now - waiting_.front().end >= milliseconds(timeoutMs_))
        timeOutOldest();
    armTimer();
}

void ExchangeTiming::armTimer()
{
    if (timeoutMs_ <= 0 || waiting_.empty()) {
        timer_.stop();
        return;
    }
    const microseconds due = waiting_.front().end + milliseconds(timeoutMs_) - clock();
    // Rounded up, so that the time-out is never seen a little early.
    timer_.start(int(std::max<qint64>(0, (due.count() + 999) / 1000)));
}
