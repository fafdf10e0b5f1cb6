#pragma once

#include "session/app_state.h"
#include "ui/theme/pal.h"

// Whether the window shows the session as connected: an open link, or a
// connected BLE device.
inline bool isConnected(const AppState &state)
{
    return state.connected;
}

// A link that dropped or broke while open, until the next press of connect.
inline bool isLinkLost(const AppState &state)
{
    return state.linkLost;
}

// A lost link or a failed open, on show until the user acts on the channel.
inline bool showsFailure(const AppState &state)
{
    return isLinkLost(state) || state.openFailed;
}

// The colour of a connection state: `ok` while connected, `error` while the
// link is lost or its open failed, `idle` otherwise.
inline PalRole connectionTone(const AppState &state, PalRole idle)
{
    if (isConnected(state))
        return &Pal::ok;
    return showsFailure(state) ? &Pal::error : idle;
}
