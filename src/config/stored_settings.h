#pragma once

#include "session/enums.h"
#include "session/records.h"

#include <QList>
#include <QString>

#include <variant>
#include <vector>

class AppState;

// The value types config.xml stores in plain attributes; one list serves the
// attribute tables and the detached copies of their values.
template <typename... Types> struct StoredTypes {
    template <typename Owner> using Member = std::variant<Types Owner::*...>;
    using Value = std::variant<Types...>;
};
using StoredScalars = StoredTypes<bool, int, double, QString, ChannelKind, BleWriteMode, CrcMode, LineEnding, CrcPlacement>;

// Every setting config.xml stores, detached from the session that held it, so
// that a session can be put back to an earlier state (the start values, for a
// reset). The BLE device and characteristic choices are not part of it.
class StoredSettings {
public:
    static StoredSettings of(const AppState &session);
    void restoreInto(AppState &session) const;

private:
    bool dark = true;
    SerialParams serial;
    QList<QuickCommand> quickCommands;
    QList<AutoReplyRule> autoReplies;
    std::vector<StoredScalars::Value> scalars; // in the order of the session's attribute tables
};
