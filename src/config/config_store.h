#pragma once

#include "model/enums.h"
#include "model/records.h"

#include <QDateTime>
#include <QString>
#include <QXmlStreamAttributes>

#include <optional>

// config.xml: where it lives and how its attribute values read.
namespace ConfigStore {

// QUORVIX_HOME (trimmed, when not blank), else the program's folder, else the
// temporary folder.
QString baseDir();
QString defaultPath();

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
SerialParams readSerial(const QXmlStreamAttributes &element, SerialParams current);

template <typename E> E readEnum(const QXmlStreamAttributes &element, QLatin1StringView name, E current)
{
    if (!element.hasAttribute(name))
        return current;
    return enumFromIdentifier<E>(element.value(name)).value_or(current);
}

} // namespace ConfigStore
