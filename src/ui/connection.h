#pragma once

#include "session/app_state.h"

// Whether the window shows the session as connected: on the BLE channel a chosen
// device counts, on the others an open link.
inline bool isConnected(const AppState &state)
{
    return state.channel == ChannelKind::ble ? state.selectedDevice.has_value() : state.connected;
}
