#include "session/log_text.h"

namespace LogText {

QString body(const LogLine &line, BodyFormat format)
{
    if (!line.data)
        return line.text.value_or(QString());
    if (format.hex)
        return line.toHex();
    if (format.mixed)
        return line.toHex() + QStringLiteral("  |") + line.toAscii() + u'|';
    return line.toAscii();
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

QString exportLine(const LogLine &line, BodyFormat format)
{
    return line.timeText() + u' ' + directionTag(line.dir).leftJustified(3) + u' ' + sourcePrefix(line)
           + body(line, format);
}

} // namespace LogText
