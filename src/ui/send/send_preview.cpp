#include "ui/send/send_preview.h"

#include "codec/escapes.h"
#include "codec/hex.h"

QByteArray previewPayload(const QString &text, bool hex, LineEnding ending)
{
    if (hex)
        return Hex::tryParse(text).value_or(QByteArray());
    const QString expanded = expandEscapes(text) + QString::fromLatin1(suffix(ending));
    QByteArray bytes;
    bytes.reserve(expanded.size());
    for (const QChar unit : expanded)
        bytes.append(static_cast<char>(unit.unicode() & 0xFF));
    return bytes;
}
