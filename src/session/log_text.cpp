#include "session/log_text.h"

#include "codec/line_ends.h"
#include "codec/text_codec.h"

namespace LogText {

BodyFormat BodyFormat::of(const Settings::Receive &receive)
{
    return {receive.hexView, receive.mixedView, receive.encoding, receive.framing == Framing::lines};
}

QString text(const LogLine &line, BodyFormat format)
{
    if (!line.data)
        return line.text.value_or(QString());
    QByteArrayView bytes = *line.data;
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

QString exportLine(const LogLine &line, BodyFormat format)
{
    return line.timeText() + u' ' + directionTag(line.dir).leftJustified(3) + u' ' + sourcePrefix(line)
           + body(line, format);
}

} // namespace LogText
