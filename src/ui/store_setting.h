#pragma once

#include "session/app_state.h"

#include <utility>

// Writes an edited setting (a field of state.settings) and marks the settings
// changed, which schedules the auto-save and announces the change.
template <typename T, typename V> void storeSetting(AppState &state, T *field, V &&value)
{
    *field = std::forward<V>(value);
    state.touch();
}
