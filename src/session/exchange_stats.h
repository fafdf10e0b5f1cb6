#pragma once

#include <QtGlobal>

#include <map>
#include <optional>

// Counts of request/reply exchanges and the spread of their reply times.
// Times are kept per 0.1 ms as counts, so memory grows with the number of
// distinct times (bounded by the reply time-out), not with the exchanges.
class ExchangeStats {
public:
    void replied(double ms);
    void timedOut() { ++timeouts_; }
    void reset() { *this = {}; }

    // Sends that got their reply or timed out.
    qint64 exchanges() const { return replies_ + timeouts_; }
    qint64 replies() const { return replies_; }
    qint64 timeouts() const { return timeouts_; }
    // In ms at 0.1 ms resolution; none before the first reply.
    std::optional<double> minimum() const;
    std::optional<double> median() const { return percentile(50); }
    std::optional<double> p99() const { return percentile(99); }
    std::optional<double> maximum() const;
    // The smallest time at least `percent` % of the replies took no longer
    // than (nearest rank).
    std::optional<double> percentile(int percent) const;

private:
    qint64 replies_ = 0;
    qint64 timeouts_ = 0;
    std::map<qint64, qint64> tenthsOfMs_;
};
