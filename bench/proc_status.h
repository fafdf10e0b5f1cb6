#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A memory figure of a process from /proc/<pid>/status, in kB ("VmRSS" for
// what it holds now, "VmHWM" for the most it held), or -1 when unknown.
inline qint64 procStatusKb(const char *field, const QString &pid = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
