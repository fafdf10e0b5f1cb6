#pragma once

#include "config/config_store.h"
#include "config/settings.h"
#include "config/stored_window.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Reading config.xml into settings and writing it from them.
namespace ConfigStore {

struct LoadResult {
    // Why a file that exists could not be read whole.
    std::optional<QString> fault;
    // Settings read but not taken, each with why (a frame definition that
    // cannot work leaves the framing at the idle gap).
    QStringList refused;
};

// Reads the first session of the file at `path` into `settings`, the
// window's own settings with it; the window's further sessions and bridges
// are left unread. A missing file or a foreign root element changes nothing;
// a malformed file keeps what was read before the fault and writes one line
// to standard error.
LoadResult load(const QString &path, Settings &settings);
// The same for the file's text.
LoadResult loadText(QString text, Settings &settings);

// Reads every session of the file at `path` into `window`, in place of what
// it held: each session's settings start from those of the first session
// passed in (start values when none is), with the window's own settings
// those of the first. Further sessions beyond StoredWindow::maxSessions,
// ones cut short or holding no settings, and bridges that do not join two
// sessions read are left out, each with a line in `refused`; the first
// session loads as load() above loads it.
LoadResult load(const QString &path, StoredWindow &window);
// The same for the file's text.
LoadResult loadText(QString text, StoredWindow &window);

// Writes the whole file at `path` from `window` (whose first session is the
// one that must be there), stamped as saved at `saved`, replacing the old one
// only once the new one is complete. Returns why it failed, or nothing.
std::optional<QString> save(const QString &path, const StoredWindow &window, const QDateTime &saved);

QString buildXml(const StoredWindow &window, const QDateTime &saved);
// The file of a window with one session on `settings`.
QString buildXml(const Settings &settings, const QDateTime &saved);

// The interface language stored at `path`, read before a session exists so
// that the session's own texts already come in that language; empty when the
// file or the attribute is missing.
QString storedLanguage(const QString &path);

} // namespace ConfigStore
