#pragma once

#include "session/enums.h"
#include "session/records.h"

#include <QString>
#include <QXmlStreamAttributes>

#include <optional>

class AppState;

// config.xml: where it lives, reading it into a session and writing it from one.
namespace ConfigStore {

// QUORVIX_HOME (trimmed, when not blank), else the program's folder, else the
// temporary folder.
QString baseDir();
QString defaultPath();

// Reads the session's configPath into it. A missing file or a foreign root
// element changes nothing; a malformed file keeps what was read before the
// fault and writes one line to standard error.
void loadInto(AppState &session);

// Writes the whole file at the session's configPath, replacing the old one
// only once the new one is complete. Returns why it failed, or nothing.
std::optional<QString> saveFrom(const AppState &session);

QString buildXml(const AppState &session);

// Attribute readers: `current` when the attribute is missing or does not parse.
bool readBool(const QXmlStreamAttributes &element, QLatin1StringView name, bool current);
int readInt(const QXmlStreamAttributes &element, QLatin1StringView name, int current);
double readDouble(const QXmlStreamAttributes &element, QLatin1StringView name, double current);
QString readText(const QXmlStreamAttributes &element, QLatin1StringView name, const QString &current);
SerialParams readSerial(const QXmlStreamAttributes &element, SerialParams current);

template <typename E> E readEnum(const QXmlStreamAttributes &element, QLatin1StringView name, E current)
{
    if (!element.hasAttribute(name))
        return current;
    return enumFromIdentifier<E>(element.value(name)).value_or(current);
}

} // namespace ConfigStore
