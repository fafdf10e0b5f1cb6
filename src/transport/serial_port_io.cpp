#include "transport/serial_port_io.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>


namespace {
// Pseudo-terminal slaves live on the UNIX98 majors 136 to 143.
constexpr unsigned firstPtySlaveMajor = 136;
constexpr unsigned lastPtySlaveMajor = 143;

// The device number behind `path` (links followed), if it is a character device.
std::optional<dev_t> characterDevice(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return std::nullopt;
    return info.st_rdev;
}
} // namespace

bool isPseudoTerminal(const QString &device)
{
    const auto number = characterDevice(device);
    return number && major(*number) >= firstPtySlaveMajor && major(*number) <= lastPtySlaveMajor;
}

std::optional<QString> notASerialDevice(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return qt_error_string(errno);
    if (!S_ISCHR(info.st_mode))
        return QStringLiteral("Not a serial device");
    return std::nullopt;
}

bool isDevicePath(const QString &path)
{
    return QDir::isAbsolutePath(path) && characterDevice(path).has_value();
}

QString accessHint(const QString &device)
{
    const QFileInfo file(device);
    const QString group = file.group().isEmpty() ? QString::number(file.groupId()) : file.group();
    return QCoreApplication::translate("SerialPortIo", "没有 %1 的访问权限：它属于 %2 组。请把当前用户加入该组（sudo usermod -aG %2 $USER），然后注销并重新登录。")
        .arg(device, group);
}
