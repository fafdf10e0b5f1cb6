#pragma once

#include "session/log_text.h"
#include "model/records.h"

#include <QFuture>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

// Writing the receive log to a file the user chose.
namespace LogExport {

enum class Format {
    text, // one line per entry: time, direction, source, body as the view shows it
    csv,  // time, direction, source, hex and text columns (RFC 4180, UTF-8)
};

// A line of one of several sessions, as the export of their merged log takes
// it: named by its session and read with that session's view options.
struct SessionLine {
    QString session;
    LogText::BodyFormat body;
    LogLine line;
};

// What opens the file: the CSV header line, nothing for text. `bySession`
// adds the column that names the session of each entry of a merged log.
QString header(Format format, bool bySession = false);

// One entry of the file, with its line break. The text column and the text
// body are decoded with `body`'s encoding.
QString row(const LogLine &line, Format format, LogText::BodyFormat body);
// The same for an entry of a merged log, with its session after the time.
QString row(const SessionLine &entry, Format format);

// The whole file's content: the header and every entry, as UTF-8.
QByteArray render(const std::deque<LogLine> &logs, Format format, LogText::BodyFormat body);


// Called after each batch written with the number of entries done so far;
// returning false stops the export.
using KeepGoing = std::function<bool(qsizetype done)>;

// Writes the log to `path` entry by entry, a batch at a time, and replaces
// the file only once every write has succeeded: a failed or stopped export
// leaves an existing file as it was. Returns why it failed, or nothing.
std::optional<QString> write(const QString &path, const std::deque<LogLine> &logs, Format format,
                             LogText::BodyFormat body, const KeepGoing &keepGoing = {});

// The same on a worker thread, for a copy of the log taken by the caller.
// The future reports entries done as its progress, can be cancelled, and
// fails with the reason.
QFuture<void> start(const QString &path, std::deque<LogLine> snapshot, Format format, LogText::BodyFormat body);
// The same for a copy of a merged log.
QFuture<void> start(const QString &path, std::deque<SessionLine> snapshot, Format format);

// One CSV field, quoted when it holds a comma, a quote or a line break.
QString csvField(const QString &value);

} // namespace LogExport
