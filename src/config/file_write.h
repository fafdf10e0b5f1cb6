#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFileDevice;

// Writes all of `bytes` to an unbuffered `file`. A short count is not taken
// as success: the rest is written again, so a full disk ends in the system's
// own reason ("No space left on device"), which is returned; nothing on success.
std::optional<QString> writeFully(QFileDevice &file, const QByteArray &bytes);
