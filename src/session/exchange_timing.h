#pragma once

#include "codec/frame_cutter.h"
#include "codec/modbus.h"
#include "session/exchange_stats.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

// Pairs each finished send with the received frame that answers it and
// measures the time between them: from the end of the send to the first byte
// of the reply. Sends wait in order; a reply answers the oldest waiting send
// it fits (a Modbus response only the request it answers). A send nothing
// answered within the time-out leaves as a time-out.
class ExchangeTiming : public QObject {
    Q_OBJECT
public:
    // Sends waiting at once beyond this are no exchange anyone reads: the
    // oldest leaves as a time-out, so memory stays bounded under a flood.
    static constexpr qsizetype maxWaiting = 1024;

    explicit ExchangeTiming(QObject *parent = nullptr);

    // The steady clock the receive path stamps arrivals with; tests replace it.
    std::function<RxTime()> clock;

    // 0 turns time-outs off: sends wait until answered.
    void setTimeoutMs(int ms);
    // A send finished now; `request` is what it asked, where it is a Modbus message.
    void sent(const std::optional<Modbus::Message> &request = std::nullopt);
    // A frame whose first byte arrived at `firstByte`: the reply time in ms
    // (to 0.1 ms) of the send it answers, or none when it answers none.
    std::optional<double> received(RxTime firstByte, const std::optional<Modbus::Message> &response = std::nullopt);
    // Forgets the waiting sends and the statistics.
    void reset();
    // Forgets the waiting sends: what answers them goes unseen.
    void forgetWaiting();

    const ExchangeStats &stats() const { return stats_; }
    qsizetype waiting() const { return qsizetype(waiting_.size()); }

Q_SIGNALS:
    void timedOut(int timeoutMs);

private:
    struct Waiting {
        RxTime end;
        std::optional<Modbus::Message> request;
    };
    void expire();
    void armTimer();
    void timeOutOldest();

    ExchangeStats stats_;
    std::deque<Waiting> waiting_;
    int timeoutMs_ = 0;
    QTimer timer_;
};
