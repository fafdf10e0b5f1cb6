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

// What opens the file: the CSV header line, nothing for text.
QString header(Format format);

// One entry of the file, with its line break. The text column and the text
// body are decoded with `body`'s encoding.
QString row(const LogLine &line, Format format, LogText::BodyFormat body);

// The whole file's content: the header and every entry, as UTF-8.
QByteArray render(const std::deque<LogLine> &logs, Format format, LogText::BodyFormat body);

// Replaces `path` with the rendered log only once it is complete. Returns why
// it failed, or nothing.
std::optional<QString> write(const QString &path, const std::deque<LogLine> &logs, Format format,
                             LogText::BodyFormat body);

// One CSV field, quoted when it holds a comma, a quote or a line break.
QString csvField(const QString &value);

} // namespace LogExport
