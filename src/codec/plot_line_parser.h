#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// Reads the numbers a device prints on one text line, in the forms serial
// plotters understand: "temp:23.5 hum:41", "temp=23.5", "temp: 23.5" and bare
// "23.5,41;1013" (fields separated by spaces, tabs, commas or semicolons).
namespace PlotLine {

struct Value {
    // The label before ':' or '=', or for a bare number its field's place on
    // the line ("1", "2", ...).
    QString name;
    double value = 0.0;

    bool operator==(const Value &) const = default;
};

// The values of `line` in line order. Fields that are not a number or a
// labelled number (words, units glued to a number, "0x1F", "1.2.3", "nan")
// are skipped; a line without any gives none.
QList<Value> parse(QByteArrayView line);

// A whole decimal number: sign, digits with an optional fraction, optional
// exponent. Absent for anything else, and for values beyond double's range.
std::optional<double> number(QByteArrayView text);

} // namespace PlotLine
