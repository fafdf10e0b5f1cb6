#pragma once

#include "config/settings.h"
#include "model/enums.h"

#include <QList>
#include <QString>

// Which way a bridge carries what a session receives: both ways, from its
// `from` session to its `to` session only, or from `to` to `from` only.
enum class BridgeDirection { both, forward, backward };

template <> struct EnumIdentifiers<BridgeDirection> {
    static constexpr std::array<const char16_t *, 3> names{u"both", u"forward", u"backward"};
};

// A bridge between two sessions of a window, each named by its place in the
// window (0 the first).
struct StoredBridge {
    int from = 0;
    int to = 0;
    BridgeDirection direction = BridgeDirection::both;
    friend bool operator==(const StoredBridge &, const StoredBridge &) = default;
};

// One session of a window as config.xml keeps it.
struct StoredSession {
    // The name the user gave; empty: the session is named after its channel.
    QString name;
    Settings settings;
    friend bool operator==(const StoredSession &, const StoredSession &) = default;
};

// Everything config.xml holds: the sessions of one window in their order and
// the bridges between them. The first session's settings.app is the window's
// own, which every session shares.
struct StoredWindow {
    static constexpr int maxSessions = 8;

    QList<StoredSession> sessions;
    QList<StoredBridge> bridges;
    friend bool operator==(const StoredWindow &, const StoredWindow &) = default;
};
