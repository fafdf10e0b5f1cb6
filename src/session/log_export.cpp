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

QByteArray render(const std::deque<LogLine> &logs, Format format, LogText::BodyFormat body)
{
    QString out;
    if (format == Format::text) {
        for (const LogLine &line : logs)
            out += LogText::exportLine(line, body) + u'\n';
        return out.toUtf8();
    }
    // The byte order mark lets spreadsheet programs read the Chinese texts as UTF-8.
    out += QChar(0xFEFF);
    out += csvRow({QStringLiteral("time"), QStringLiteral("direction"), QStringLiteral("source"), QStringLiteral("hex"),
                   QStringLiteral("text")});
    for (const LogLine &line : logs) {
        const QString text = line.data ? line.toAscii() : line.text.value_or(QString());
        out += csvRow({line.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), LogText::directionTag(line.dir),
                       line.source.value_or(QString()), line.toHex(), text});
    }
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
