#include "codec/modbus_pairing.h"

void ModbusPairing::sent(const Modbus::Message &request, RxTime at)
{
    pending_.push_back({request, at});
    if (pending_.size() > maxPending)
        pending_.pop_front();
}

std::optional<ModbusPairing::Pending> ModbusPairing::answer(const Modbus::Message &response)
{
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (Modbus::answers(response, it->request)) {
            Pending answered = *it;
            pending_.erase(it);
            return answered;
        }
    }
    return std::nullopt;
}
