#pragma once

#include "session/app_state.h"
#include "ui/theme/pal.h"

// Whether the window shows the session as connected: on the BLE channel a chosen
// device counts, on the others an open link.
inline bool isConnected(const AppState &state)
{
    return state.settings.channel == ChannelKind::ble ? state.selectedDevice.has_value() : state.connected;
}

// A link that dropped or broke while open, until the next press of connect.
inline bool isLinkLost(const AppState &state)
{
    return state.settings.channel != ChannelKind::ble && state.linkLost;
}

// The colour of a connection state: `ok` while connected, `error` while the
// link is lost, `idle` otherwise.
inline PalRole connectionTone(const AppState &state, PalRole idle)
{
    if (isConnected(state))
        return &Pal::ok;
    return isLinkLost(state) ? &Pal::error : idle;
}
