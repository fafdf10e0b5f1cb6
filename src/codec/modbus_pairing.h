#pragma once

#include "codec/frame_cutter.h"
#include "codec/modbus.h"

#include <deque>
#include <optional>

// Requests waiting for their response, oldest first, so that a response can
// be told which request it answers.
class ModbusPairing {
public:
    // Requests beyond this many are forgotten, oldest first.
    static constexpr int maxPending = 64;

    struct Pending {
        Modbus::Message request;
        RxTime at;
    };

    void sent(const Modbus::Message &request, RxTime at);
    // The oldest waiting request `response` answers, no longer waiting; nothing
    // when it answers none.
    std::optional<Pending> answer(const Modbus::Message &response);
    const std::deque<Pending> &pending() const { return pending_; }
    void clear() { pending_.clear(); }

private:
    std::deque<Pending> pending_;
};
