#pragma once

#include "model/enums.h"
#include "model/records.h"

#include <QString>

// The verdict a received line carries at its end: does it end with the frame
// marker, and does its checksum match (its frame's own, or else the trailing
// bytes against those before them). A row of bytes that made no frame says so.
struct CrcTag {
    QString text; // empty when no test ran
    bool passed = true;

    // Only received lines with bytes are judged. A marker that is not strict
    // hexadecimal, is empty, or is longer than the line is not tested.
    static CrcTag of(const LogLine &line, const QString &frameMarker, CrcMode mode, bool swap);
};
