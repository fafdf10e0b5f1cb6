#include "session/log_export.h"

#include "model/errors.h"
#include "config/file_write.h"

#include <QCoreApplication>
#include <QPromise>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace LogExport {

namespace {

const QString crlf = QStringLiteral("\r\n");
// Entries are gathered to about this size before each write.
constexpr qsizetype batchBytes = 64 * 1024;

QString csvRow(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(u',') + crlf;
}

// The CSV fields of a line after its time: direction, source, hex, text,
// decoded, reply time.
QStringList csvFields(const LogLine &line, LogText::BodyFormat body)
{
    const QString decoded = LogText::cutMark(line).isEmpty() ? line.meaning : LogText::cutMark(line);
    return {LogText::directionTag(line.dir), line.source.value_or(QString()), line.toHex(), LogText::text(line, body),
            decoded, line.replyMs ? QString::number(*line.replyMs, 'f', 1) : QString()};
}

QString csvTime(const LogLine &line)
{
    return line.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Writes `head` and each entry as `rowOf` renders it, for a log and for a
// merged log alike.
template <typename Entry, typename RowOf>
std::optional<QString> writeEntries(const QString &path, const std::deque<Entry> &entries, const QString &head,
                                    const RowOf &rowOf, const KeepGoing &keepGoing)
{
    QSaveFile file(path);
    // Unbuffered, so that a write the disk cuts short shows as such here
    // rather than vanishing inside a buffer that commit() later trusts.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    const auto abandon = [&file](const QString &reason) {
        file.cancelWriting();
        return std::optional(reason);
    };
    QByteArray batch = head.toUtf8();
    qsizetype done = 0;
    for (const Entry &entry : entries) {
        batch += rowOf(entry).toUtf8();
        ++done;
        if (batch.size() < batchBytes && done < qsizetype(entries.size()))
            continue;
        if (const auto failure = writeFully(file, batch))
            return abandon(*failure);
        batch.truncate(0);
        if (keepGoing && !keepGoing(done))
            return abandon(QCoreApplication::translate("LogExport", "已取消"));
    }
    if (const auto failure = writeFully(file, batch))
        return abandon(*failure);
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

template <typename Entry, typename RowOf>
QFuture<void> startWriting(const QString &path, std::deque<Entry> snapshot, const QString &head, RowOf rowOf)
{
    return QtConcurrent::run(
        [path, head, rowOf](QPromise<void> &promise, const std::deque<Entry> &entries) {
            promise.setProgressRange(0, static_cast<int>(entries.size()));
            const auto failure = writeEntries(path, entries, head, rowOf, [&promise](qsizetype done) {
                promise.setProgressValue(static_cast<int>(done));
                return !promise.isCanceled();
            });
            if (failure && !promise.isCanceled())
                promise.setException(std::make_exception_ptr(MessageError(*failure)));
        },
        std::move(snapshot));
}

} // namespace

QString csvField(const QString &value)
{
    static const QString special = QStringLiteral(",\"\r\n");
    const bool needsQuotes = std::any_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); });
    if (!needsQuotes)
        return value;
    QString escaped = value;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

QString header(Format format, bool bySession)
{
    if (format == Format::text)
        return {};
    QStringList columns{QStringLiteral("time"), QStringLiteral("direction"), QStringLiteral("source"),
                        QStringLiteral("hex"), QStringLiteral("text"), QStringLiteral("decoded"),
                        QStringLiteral("reply_ms")};
    if (bySession)
        columns.insert(1, QStringLiteral("session"));
    // The byte order mark lets spreadsheet programs read the Chinese texts as UTF-8.
    return QChar(0xFEFF) + csvRow(columns);
}

QString row(const LogLine &line, Format format, LogText::BodyFormat body)
{
    if (format == Format::text)
        return LogText::exportLine(line, body) + u'\n';
    return csvRow(QStringList{csvTime(line)} + csvFields(line, body));
}

QString row(const SessionLine &entry, Format format)
{
    if (format == Format::text)
        return LogText::exportLine(entry.line, entry.body, entry.session) + u'\n';
    return csvRow(QStringList{csvTime(entry.line), entry.session} + csvFields(entry.line, entry.body));
}

QByteArray render(const std::deque<LogLine> &logs, Format format, LogText::BodyFormat body)
{
    QString out = header(format);
    for (const LogLine &line : logs)
        out += row(line, format, body);
    return out.toUtf8();
}

std::optional<QString> write(const QString &path, const std::deque<LogLine> &logs, Format format,
                             LogText::BodyFormat body, const KeepGoing &keepGoing)
{
    return writeEntries(
        path, logs, header(format), [format, body](const LogLine &line) { return row(line, format, body); }, keepGoing);
}

QFuture<void> start(const QString &path, std::deque<LogLine> snapshot, Format format, LogText::BodyFormat body)
{
    return startWriting(path, std::move(snapshot), header(format),
                        [format, body](const LogLine &line) { return row(line, format, body); });
}

QFuture<void> start(const QString &path, std::deque<SessionLine> snapshot, Format format)
{
    return startWriting(path, std::move(snapshot), header(format, true),
                        [format](const SessionLine &entry) { return row(entry, format); });
}

} // namespace LogExport
