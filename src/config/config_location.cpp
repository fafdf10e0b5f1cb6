#include "config/config_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

bool isUnderUsr(const QString &folder)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return clean == u"/usr" || clean.startsWith(u"/usr/");
}

} // namespace

QString ConfigStore::baseDir()
{
    const QString home = qEnvironmentVariable("QUORVIX_HOME").trimmed();
    if (!home.isEmpty())
        return QDir::toNativeSeparators(home);
    if (QCoreApplication::instance())
        return baseDirFor(QCoreApplication::applicationDirPath());
    return QDir::toNativeSeparators(QDir::tempPath());
}

QString ConfigStore::baseDirFor(const QString &programDir)
{
    // A copy outside /usr is portable when its folder is the user's to write.
    // An installed program never writes beside itself, even as root: files
    // there would outlive the package.
    if (!programDir.isEmpty() && !isUnderUsr(programDir) && QFileInfo(programDir).isWritable())
        return QDir::toNativeSeparators(programDir);
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!userDir.isEmpty() && !isUnderUsr(userDir))
        return QDir::toNativeSeparators(userDir);
    return QDir::toNativeSeparators(QDir::tempPath());
}

QString ConfigStore::defaultPath()
{
    return QDir::toNativeSeparators(QDir(baseDir()).filePath(u"config.xml"_s));
}

QString ConfigStore::defaultLogDir(const QString &configPath)
{
    const QString configDir = QFileInfo(configPath).absolutePath();
    const QString userConfig = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!userConfig.isEmpty() && QDir::cleanPath(configDir) == QDir::cleanPath(userConfig)) {
        const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!userData.isEmpty())
            return QDir::toNativeSeparators(QDir(userData).filePath(u"logs"_s));
    }
    return QDir::toNativeSeparators(QDir(configDir).filePath(u"logs"_s));
}
