#pragma once

#include "config/config_store.h"
#include "config/settings.h"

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

// Reads the file at `path` into `settings`. A missing file or a foreign root
// element changes nothing; a malformed file keeps what was read before the
// fault and writes one line to standard error.
LoadResult load(const QString &path, Settings &settings);
// The same for the file's text.
LoadResult loadText(QString text, Settings &settings);

// Writes the whole file at `path`, stamped as saved at `saved`, replacing the
// old one only once the new one is complete. Returns why it failed, or nothing.
std::optional<QString> save(const QString &path, const Settings &settings, const QDateTime &saved);

QString buildXml(const Settings &settings, const QDateTime &saved);

// The interface language stored at `path`, read before a session exists so
// that the session's own texts already come in that language; empty when the
// file or the attribute is missing.
QString storedLanguage(const QString &path);

} // namespace ConfigStore
