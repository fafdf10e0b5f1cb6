#include "config/file_write.h"

#include <QFileDevice>

#include <cerrno>

std::optional<QString> writeFully(QFileDevice &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written > 0) {
            done += written;
            continue;
        }
        const int writeError = errno;
        if (file.error() != QFileDevice::NoError)
            return file.errorString();
        return qt_error_string(writeError ? writeError : EIO);
    }
    return std::nullopt;
}
