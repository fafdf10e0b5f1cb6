#pragma once

#include "session/enums.h"

#include <QSignalSpy>

// The states a spy on BaseLink::stateChanged has seen, in order.
inline QList<LinkState> linkStates(const QSignalSpy &spy)
{
    QList<LinkState> seen;
    for (const QList<QVariant> &args : spy)
        seen << args.at(0).value<LinkState>();
    return seen;
}
