#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

// Says when serial ports may have come or gone, from the system's own change
// notices on the device folders: nothing is polled. A burst of changes (a
// device node and its links appear together) is told once.
class PortWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr const char *devFolder = "/dev";
    static constexpr const char *byIdFolder = "/dev/serial/by-id";
    static constexpr int settleMs = 200;

    explicit PortWatcher(QObject *parent = nullptr);

    // Also watches `folder` (where a port's link lives, outside /dev).
    void watchFolder(const QString &folder);

    // The name under `folder` (a link) that leads to the same device as
    // `path` does, or nothing: the name a USB adapter keeps when it comes
    // back under another node.
    static QString stableNameOf(const QString &path, const QString &folder = QString::fromLatin1(byIdFolder));

Q_SIGNALS:
    void portsChanged();

private:
    void onFolderChanged();

    QFileSystemWatcher watcher_;
    QTimer settle_;
};
