#include "config/config_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QString ConfigStore::baseDir()
{
    const QString home = qEnvironmentVariable("QUORVIX_HOME").trimmed();
    if (!home.isEmpty())
        return QDir::toNativeSeparators(home);
    if (QCoreApplication::instance()) {
        // Portable beside the program when its folder is the user's to write;
        // an installed program (in /usr/bin) keeps settings in the user's folder.
        const QString programDir = QCoreApplication::applicationDirPath();
        if (!programDir.isEmpty() && QFileInfo(programDir).isWritable())
            return QDir::toNativeSeparators(programDir);
        const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        if (!userDir.isEmpty())
            return QDir::toNativeSeparators(userDir);
    }
    return QDir::toNativeSeparators(QDir::tempPath());
}

QString ConfigStore::defaultPath()
{
    return QDir::toNativeSeparators(QDir(baseDir()).filePath(u"config.xml"_s));
}
