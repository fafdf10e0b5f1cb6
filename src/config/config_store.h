#pragma once

#include "model/enums.h"
#include "model/records.h"

#include <QDateTime>
#include <QString>
#include <QXmlStreamAttributes>

#include <optional>

// config.xml: where it lives and how its attribute values read.
namespace ConfigStore {

// QUORVIX_HOME (trimmed, when not blank), else baseDirFor() the program's
// folder.
QString baseDir();
// The program's folder for a copy outside /usr whose folder is writable (a
// portable copy, a build tree); else the user's config folder
// ($XDG_CONFIG_HOME/Quorvix); else the temporary folder. Never under /usr.
QString baseDirFor(const QString &programDir);
QString defaultPath();
// Where logs go unless a folder is chosen: the user's data folder
// ($XDG_DATA_HOME/Quorvix/logs) when config.xml is in the user's config
// folder, else a "logs" folder beside config.xml.
QString defaultLogDir(const QString &configPath);

// Copies the file at `path` beside it as "<name>.bad-<yyyyMMdd-HHmmss>" (with
// "_2", "_3"... when that name is taken), so that a file the program could not
// read survives being saved over. Returns the copy's path, or nothing with
// `error` set to why the copy failed.
std::optional<QString> keepCopy(const QString &path, const QDateTime &time, QString *error);

// Attribute readers: `current` when the attribute is missing or does not parse.
bool readBool(const QXmlStreamAttributes &element, QLatin1StringView name, bool current);
int readInt(const QXmlStreamAttributes &element, QLatin1StringView name, int current);
double readDouble(const QXmlStreamAttributes &element, QLatin1StringView name, double current);
QString readText(const QXmlStreamAttributes &element, QLatin1StringView name, const QString &current);
// Hex byte pairs, separated by white space or not.
QByteArray readHex(const QXmlStreamAttributes &element, QLatin1StringView name, const QByteArray &current);
SerialParams readSerial(const QXmlStreamAttributes &element, SerialParams current);

template <typename E> E readEnum(const QXmlStreamAttributes &element, QLatin1StringView name, E current)
{
    if (!element.hasAttribute(name))
        return current;
    return enumFromIdentifier<E>(element.value(name)).value_or(current);
}

} // namespace ConfigStore
