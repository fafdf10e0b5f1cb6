#include "session/log_export.h"

#include <QSaveFile>

namespace LogExport {

namespace {

const QString crlf = QStringLiteral("\r\n");

QString csvRow(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(u',') + crlf;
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

QString header(Format format)
{
    if (format == Format::text)
        return {};
    // The byte order mark lets spreadsheet programs read the Chinese texts as UTF-8.
    return QChar(0xFEFF)
           + csvRow({QStringLiteral("time"), QStringLiteral("direction"), QStringLiteral("source"),
                     QStringLiteral("hex"), QStringLiteral("text")});
}

QString row(const LogLine &line, Format format, LogText::BodyFormat body)
{
    if (format == Format::text)
        return LogText::exportLine(line, body) + u'\n';
    return csvRow({line.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), LogText::directionTag(line.dir),
                   line.source.value_or(QString()), line.toHex(), LogText::text(line, body)});
}

QByteArray render(const std::deque<LogLine> &logs, Format format, LogText::BodyFormat body)
{
    QString out = header(format);
    for (const LogLine &line : logs)
        out += row(line, format, body);
    return out.toUtf8();
}

std::optional<QString> write(const QString &path, const std::deque<LogLine> &logs, Format format,
                             LogText::BodyFormat body)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(render(logs, format, body)) < 0 || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace LogExport
