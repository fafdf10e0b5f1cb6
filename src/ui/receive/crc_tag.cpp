#include "ui/receive/crc_tag.h"

#include "codec/crc.h"
#include "codec/hex.h"
#include "session/log_text.h"

#include <QCoreApplication>

CrcTag CrcTag::of(const LogLine &line, const QString &frameMarker, CrcMode mode, bool swap)
{
    CrcTag tag;
    if (line.dir != LogDir::rx || !line.data)
        return tag;
    const QByteArray &data = *line.data;
    // Bytes that made no frame are marked as such and judged no further.
    if (const QString mark = LogText::cutMark(line); !mark.isEmpty())
        return {mark, false};
    QStringList texts;

    if (!frameMarker.trimmed().isEmpty()) {
        const auto marker = Hex::parseStrict(frameMarker);
        if (marker && !marker->isEmpty() && marker->size() <= data.size()) {
            const bool ends = data.endsWith(*marker);
            texts << (ends ? QCoreApplication::translate("CrcTag", "帧尾✓") : QCoreApplication::translate("CrcTag", "帧尾✗"));
            tag.passed = tag.passed && ends;
        }
    }

    const int checkWidth = width(mode);
    // A frame that carries its own checksum is judged by it; otherwise the
    // checksum always closes the line, marker or not.
    if (line.checksumOk) {
        texts << (*line.checksumOk ? QStringLiteral("CRC✓") : QStringLiteral("CRC✗"));
        tag.passed = tag.passed && *line.checksumOk;
    } else if (mode != CrcMode::none && data.size() > checkWidth) {
        const QByteArray covered = data.first(data.size() - checkWidth);
        const bool matches = Crc::compute(mode, covered, swap).bytes == data.last(checkWidth);
        texts << (matches ? QStringLiteral("CRC✓") : QStringLiteral("CRC✗"));
        tag.passed = tag.passed && matches;
    }

    tag.text = texts.join(u' ');
    return tag;
}
