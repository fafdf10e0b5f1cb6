/*
 * Filters an advertised name; one without printable ASCII comes out empty, not absent.
 */
#include "ble/ble_central.h"

std::optional<QString> BleScanResult::name() const
{
    if (!rawName)
        return std::nullopt;
    QString cleaned;
    for (QChar c : *rawName) {
        if (c.unicode() >= u' ' && c.unicode() <= u'~')
            cleaned += c;
    }
    return cleaned.trimmed();
}
