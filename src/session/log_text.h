#pragma once

#include "model/records.h"

#include <QString>

// How a log line reads as text: the same words in the receive view, in an
// exported file and in a log file.
namespace LogText {

// Received and sent bytes as hexadecimal, as hexadecimal beside their ASCII
// rendering, or as ASCII alone. `hex` wins over `mixed`.
struct BodyFormat {
    bool hex = false;
    bool mixed = false;

    bool operator==(const BodyFormat &) const = default;
};

// The line's message when it carries no bytes (view options never apply to
// it), otherwise its bytes in `format`.
QString body(const LogLine &line, BodyFormat format);

// "RX", "TX", "SYS", "ERR".
QString directionTag(LogDir dir);

// "[source] ", or nothing for a line without a source.
QString sourcePrefix(const LogLine &line);

// One line of the text export and of a log file: time, direction, source and
// body, without a line break.
QString exportLine(const LogLine &line, BodyFormat format);

} // namespace LogText
