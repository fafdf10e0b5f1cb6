#include "config/config_store.h"

#include <QFile>

std::optional<QString> ConfigStore::keepCopy(const QString &path, const QDateTime &time, QString *error)
{
    const QString base = path + QStringLiteral(".bad-") + time.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    for (int n = 2; QFile::exists(candidate); ++n)
        candidate = base + u'_' + QString::number(n);
    QFile original(path);
    if (!original.copy(candidate)) {
        *error = original.errorString();
        return std::nullopt;
    }
    return candidate;
}
