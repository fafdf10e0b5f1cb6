#pragma once

#include "config/config_store.h"

#include <QString>

#include <optional>

class AppState;

// Reading config.xml into a session and writing it from one.
namespace ConfigStore {

// Reads the session's configPath into it. A missing file or a foreign root
// element changes nothing; a malformed file keeps what was read before the
// fault and writes one line to standard error. Returns why a file that exists
// could not be read whole, or nothing.
std::optional<QString> loadInto(AppState &session);
// The same for the file's text.
std::optional<QString> loadText(AppState &session, QString text);

// Writes the whole file at the session's configPath, replacing the old one
// only once the new one is complete. Returns why it failed, or nothing.
std::optional<QString> saveFrom(const AppState &session);

QString buildXml(const AppState &session);

// The interface language stored at `path`, read before a session exists so
// that the session's own texts already come in that language; empty when the
// file or the attribute is missing.
QString storedLanguage(const QString &path);

} // namespace ConfigStore
