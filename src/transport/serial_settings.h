#pragma once

#include "model/records.h"

#include <libserialport.h>

#include <optional>

// How the session's serial parameters become a port's line settings. Shared
// by every serial link kind so that all of them read the texts alike.

// 0 none, 1 odd, 2 even, 3 mark, 4 space: the library's parity values and
// the codes the USB facility takes. Unknown texts mean no parity.
sp_parity parityCode(const QString &parity);

// The control lines and software flow control a `flow` text asks for. An
// absent line is left as the port has it.
struct FlowSettings {
    std::optional<sp_rts> rts;
    std::optional<sp_cts> cts;
    std::optional<sp_dtr> dtr;
    std::optional<sp_dsr> dsr;
    sp_xonxoff xonXoff = SP_XONXOFF_DISABLED;

    friend bool operator==(const FlowSettings &, const FlowSettings &) = default;
};
FlowSettings flowSettings(const SerialParams &params);

// "<endpoint> · 115200 8N1", the label style of the serial link kinds.
QString serialLabel(const QString &endpoint, const SerialParams &params);
