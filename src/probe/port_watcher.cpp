#include "probe/port_watcher.h"

#include <QDir>
#include <QFileInfo>

PortWatcher::PortWatcher(QObject *parent) : QObject(parent)
{
    settle_.setSingleShot(true);
    settle_.setInterval(settleMs);
    connect(&settle_, &QTimer::timeout, this, &PortWatcher::portsChanged);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &PortWatcher::onFolderChanged);
    watchFolder(QString::fromLatin1(devFolder));
    watchFolder(QString::fromLatin1(byIdFolder));
}

void PortWatcher::watchFolder(const QString &folder)
{
    if (!watcher_.directories().contains(folder) && QFileInfo(folder).isDir())
        watcher_.addPath(folder);
}

void PortWatcher::onFolderChanged()
{
    // The by-id folder exists only while some USB serial device is present:
    // it is watched again each time it appears.
    watchFolder(QString::fromLatin1(byIdFolder));
    settle_.start();
}

QString PortWatcher::stableNameOf(const QString &path, const QString &folder)
{
    const QString device = QFileInfo(path).canonicalFilePath();
    if (device.isEmpty())
        return {};
    const QDir links(folder);
    for (const QFileInfo &entry : links.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink() && entry.canonicalFilePath() == device)
            return entry.absoluteFilePath();
    }
    return {};
}
