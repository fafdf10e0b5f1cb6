#include "transport/serial_port_io.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/file.h>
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
// Whether the kernel files the character device `number` under the tty class.
// Devices it lists elsewhere (/dev/null under mem) are no serial ports; one it
// does not list at all (pseudo-terminal slaves) is left to the open to judge.
bool inTtyClass(dev_t number)
{
    const QString entry = QStringLiteral("/sys/dev/char/%1:%2/subsystem").arg(major(number)).arg(minor(number));
    const QFileInfo subsystem(entry);
    return !subsystem.exists() || QFileInfo(subsystem.canonicalFilePath()).fileName() == u"tty";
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
    if (!S_ISCHR(info.st_mode) || !inTtyClass(info.st_rdev))
        return QStringLiteral("Not a serial device");
    return std::nullopt;
}

bool isDevicePath(const QString &path)
{
    return QDir::isAbsolutePath(path) && characterDevice(path).has_value();
}

void claimPort(int fd)
{
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result < 0 && errno == EINTR);
    if (result == 0 || errno != EWOULDBLOCK)
        return;
    throw PortOpenError(QString::fromLocal8Bit(std::strerror(EBUSY)),
                        QCoreApplication::translate("SerialPortIo", "另一个会话或程序正在使用这个端口"));
}

QString accessHint(const QString &device)
{
    const QFileInfo file(device);
    const QString group = file.group().isEmpty() ? QString::number(file.groupId()) : file.group();
    return QCoreApplication::translate("SerialPortIo", "没有 %1 的访问权限：它属于 %2 组。请把当前用户加入该组（sudo usermod -aG %2 $USER），然后注销并重新登录。")
        .arg(device, group);
}
