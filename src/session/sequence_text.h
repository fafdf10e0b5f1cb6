#pragma once

#include <QString>

#include <map>

// Counters in a sequence's texts: ${name} is the value in decimal,
// ${name:04X} in hexadecimal (x: lower case, d: decimal) padded with zeros
// to the width.
namespace SequenceText {

using Counters = std::map<QString, qint64>;

struct Expanded {
    QString text;
    // The first counter the text names that has no value; the text is then
    // not usable.
    QString missing;
};

Expanded expand(const QString &text, const Counters &counters);

} // namespace SequenceText
