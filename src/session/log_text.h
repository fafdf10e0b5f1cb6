#pragma once

#include "config/settings.h"
#include "model/enums.h"
#include "model/records.h"

#include <QString>

// How a log line reads as text: the same words in the receive view, in an
// exported file and in a log file.
namespace LogText {

// Received and sent bytes as hexadecimal, as hexadecimal beside their text,
// or as text alone, decoded with `encoding`. `hex` wins over `mixed`. With
// `lineRows`, the text alone leaves out the line ending that closed a
// received row (and the CRs of the last one's ending left at its start).
struct BodyFormat {
    bool hex = false;
    bool mixed = false;
    TextEncoding encoding = TextEncoding::utf8;
    bool lineRows = false;

    // The view options of these receive settings.
    static BodyFormat of(const Settings::Receive &receive);

    bool operator==(const BodyFormat &) const = default;
};

// The line's message when it carries no bytes (view options never apply to
// it), otherwise its bytes in `format`.
QString body(const LogLine &line, BodyFormat format);

// The line's message, or its bytes as text in `format`'s encoding whatever
// its view: the text column of an export.
QString text(const LogLine &line, BodyFormat format);

// "RX", "TX", "SYS", "ERR".
QString directionTag(LogDir dir);

// "[source] ", or nothing for a line without a source.
QString sourcePrefix(const LogLine &line);

// How a row that made no frame was cut ("已跳过"), or nothing.
QString cutMark(const LogLine &line);

// The reply time of a row that answered a send ("应答 20.1 ms"), or nothing.
QString replyText(const LogLine &line);

// What the receive path read in a row, for reading after its body: the cut
// mark, what the frame says and the reply time, two spaces apart. Empty for
// rows cut by the idle gap or at line ends.
QString reading(const LogLine &line);

// One line of the text export and of a log file: time, direction, source,
// body and reading, without a line break. A line of a merged log names its
// `session` after the time ("<name>").
QString exportLine(const LogLine &line, BodyFormat format, const std::optional<QString> &session = std::nullopt);

} // namespace LogText
