#pragma once

#include "session/app_state.h"

#include <utility>

// Writes an edited setting into the session and marks the settings changed,
// which schedules the auto-save and announces the change.
template <typename T, typename V> void storeSetting(AppState &state, T AppState::*field, V &&value)
{
    state.*field = std::forward<V>(value);
    state.touch();
}
