#pragma once

#include "config/config_schema.h"
#include "model/records.h"
#include "model/sequence.h"

#include <QList>
#include <QString>

#include <vector>

class AppState;

// Every setting config.xml stores, detached from the session that held it, so
// that a session can be put back to an earlier state (the start values, for a
// reset). The BLE device and characteristic choices are not part of it.
class StoredSettings {
public:
    static StoredSettings of(const AppState &session);
    void restoreInto(AppState &session) const;
    // These settings, except that each one still equal to its value in
    // `applied` takes its value from `stored`.
    StoredSettings keepingStored(const StoredSettings &stored, const StoredSettings &applied) const;

private:
    bool dark = true;
    SerialParams serial;
    QList<QuickCommand> quickCommands;
    QList<AutoReplyRule> autoReplies;
    QList<Sequence> sequences;
    std::vector<StoredScalars::Value> scalars; // in the order of the session's attribute tables
};
