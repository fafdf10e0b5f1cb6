#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A fresh, empty QUORVIX_HOME for the sessions built while it lives.
class ScratchHome {
public:
    ScratchHome() : previous_(qgetenv("QUORVIX_HOME")) { qputenv("QUORVIX_HOME", dir_.path().toLocal8Bit()); }
    ~ScratchHome() { qputenv("QUORVIX_HOME", previous_); }
    ScratchHome(const ScratchHome &) = delete;
    ScratchHome &operator=(const ScratchHome &) = delete;

    QString path() const { return dir_.path(); }
    QString configPath() const { return dir_.filePath(QStringLiteral("config.xml")); }

    void writeConfig(const QByteArray &content) const
    {
        QFile file(configPath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
    }
    QByteArray readConfig() const
    {
        QFile file(configPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};
