#pragma once

#include "model/enums.h"

#include <QSignalSpy>

// The states a link reported to `spy` (on BaseLink::stateChanged), in order.
inline QList<LinkState> statesOf(const QSignalSpy &spy)
{
    QList<LinkState> states;
    for (const auto &args : spy)
        states << args.at(0).value<LinkState>();
    return states;
}
