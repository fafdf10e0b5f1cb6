#pragma once

#include "model/enums.h"

#include <QByteArray>
#include <QString>

// The bytes the send panel counts and checksums for the editor text. A display
// aid: in text mode each UTF-16 code unit counts as one byte (its low eight
// bits), and hex that does not parse counts as no bytes.
QByteArray previewPayload(const QString &text, bool hex, LineEnding ending);
