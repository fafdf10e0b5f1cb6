#include "codec/escapes.h"

QString expandEscapes(QString text)
{
    return text.replace(QStringLiteral("\\r"), QStringLiteral("\r")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}
