#include "config/config_store.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

QString ConfigStore::baseDir()
{
    const QString home = qEnvironmentVariable("QUORVIX_HOME").trimmed();
    if (!home.isEmpty())
        return QDir::toNativeSeparators(home);
    if (QCoreApplication::instance()) {
        const QString programDir = QCoreApplication::applicationDirPath();
        if (!programDir.isEmpty())
            return QDir::toNativeSeparators(programDir);
    }
    return QDir::toNativeSeparators(QDir::tempPath());
}

QString ConfigStore::defaultPath()
{
    return QDir::toNativeSeparators(QDir(baseDir()).filePath(u"config.xml"_s));
}
