#pragma once

#include "session/log_text.h"
#include "model/records.h"

#include <QString>

#include <deque>
#include <optional>

// Writing the receive log to a file the user chose.
namespace LogExport {

enum class Format {
    text, // one line per entry: time, direction, source, body as the view shows it
    csv,  // time, direction, source, hex and text columns (RFC 4180, UTF-8)
};

// The whole file's content.
QByteArray render(const std::deque<LogLine> &logs, Format format, LogText::BodyFormat body);

// Replaces `path` with the rendered log only once it is complete. Returns why
// it failed, or nothing.
std::optional<QString> write(const QString &path, const std::deque<LogLine> &logs, Format format,
                             LogText::BodyFormat body);

// One CSV field, quoted when it holds a comma, a quote or a line break.
QString csvField(const QString &value);

} // namespace LogExport
