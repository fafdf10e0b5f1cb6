/*
 * Builds the readable form of a log line from separate pieces, which exportLine() joins into one
 * row. Whether a line has data decides the first branch: without it the stored message is used and
 * the format is ignored. body() picks among hexadecimal, mixed and plain views and leaves the
 * plain one to text(), while reading() collects the remarks that follow the body. Everything works
 * on the arguments alone and keeps no state.
 */
#include "session/log_text.h"

#include "codec/line_ends.h"
#include "codec/text_codec.h"

#include <QCoreApplication>

namespace LogText {

BodyFormat BodyFormat::of(const Settings::Receive &receive)
{
    // The values fill BodyFormat by position, so their order must match the order of its fields.
    return {receive.hexView, receive.mixedView, receive.encoding, receive.framing == Framing::lines};
}

QString text(const LogLine &line, BodyFormat format)
{
    if (!line.data)
        return line.text.value_or(QString());
    QByteArrayView bytes = *line.data;
    // Only received rows are stripped; sent bytes keep their line endings even when lineRows is
    // set.
    if (format.lineRows && line.dir == LogDir::rx)
        bytes = LineEnds::rowText(bytes);
    return TextCodec::display(bytes, format.encoding);
}

QString body(const LogLine &line, BodyFormat format)
{
    if (!line.data)
        return line.text.value_or(QString());
    if (format.hex)
        return line.toHex();
    if (format.mixed)
        return line.toHex() + QStringLiteral("  |") + TextCodec::display(*line.data, format.encoding) + u'|';
    return text(line, format);
}

QString directionTag(LogDir dir)
{
    switch (dir) {
    case LogDir::rx: return QStringLiteral("RX");
    case LogDir::tx: return QStringLiteral("TX");
    case LogDir::sys: return QStringLiteral("SYS");
    case LogDir::err: return QStringLiteral("ERR");
    }
    return {};
}

QString sourcePrefix(const LogLine &line)
{
    return line.source ? u'[' + *line.source + QStringLiteral("] ") : QString();
}

QString cutMark(const LogLine &line)
{
    if (!line.cut)
        return {};
    switch (*line.cut) {
    case LogLine::Cut::frame: return {};
    case LogLine::Cut::skipped: return QCoreApplication::translate("LogText", "已跳过");
    case LogLine::Cut::unfinished: return QCoreApplication::translate("LogText", "不完整");
    case LogLine::Cut::oversized: return QCoreApplication::translate("LogText", "超长");
    }
    return {};
}

QString replyText(const LogLine &line)
{
    if (!line.replyMs)
        return {};
    // One decimal is kept: 20.14 reads as 20.1.
    return QCoreApplication::translate("LogText", "应答 %1 ms").arg(*line.replyMs, 0, 'f', 1);
}

QString reading(const LogLine &line)
{
    QStringList parts;
    // Empty parts are skipped before joining, so a missing mark or meaning leaves no stray spaces.
    for (const QString &part : {cutMark(line), line.meaning, replyText(line)}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral("  "));
}

QString exportLine(const LogLine &line, BodyFormat format, const std::optional<QString> &session)
{
    const QString read = reading(line);
    const QString sessionLabel = session ? u'<' + *session + QStringLiteral("> ") : QString();
    // Tags are padded to three characters, so "RX" and "SYS" leave what follows in the same
    // column.
    return line.timeText() + u' ' + sessionLabel + directionTag(line.dir).leftJustified(3) + u' ' + sourcePrefix(line)
           + body(line, format) + (read.isEmpty() ? QString() : QStringLiteral("  ") + read);
}

} // namespace LogText
