#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Reads the numbers firmware prints on one text line, in the conventions
// serial plotters share:
// - Arduino: "temp:23.5 hum:41", "temp: 23.5, hum: 41", bare "23.5,41\t1013",
//   label-only lines "Temp:\tHum:" and CSV header rows "time,temp,hum" that
//   name later bare values by their place;
// - Teleplot: ">temp:23.5", ">temp:1700000000123:23.5" (the device's time in
//   ms), ">temp:23.5§°C" (a unit), "|flags", several points joined by ';';
// - "key=value", numbers with a unit glued on ("23.6C", "43%"), flat JSON
//   objects of numbers, and any of these behind ANSI colour codes or an
//   ESP-IDF or bracketed log prefix.
// A line with a word that is none of these is prose and gives nothing.
namespace PlotLine {

struct Value {
    // The label, or empty for a bare value, which `column` places.
    QString name;
    double value = 0.0;
    QString unit;
    // A bare value's field on the line, from 1 (empty fields count); 0 when labelled.
    int column = 0;
    std::optional<qint64> deviceTimeMs;

    bool operator==(const Value &) const = default;
};

struct Line {
    QList<Value> values;
    // A header line's names, by field from the first.
    QStringList header;
    bool teleplot = false;

    bool operator==(const Line &) const = default;
};

Line parse(QStringView line);

// A whole decimal number: sign, digits with an optional fraction, optional
// exponent. Absent for anything else, and for values beyond double's range.
std::optional<double> number(QStringView text);

} // namespace PlotLine
