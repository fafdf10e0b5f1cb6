#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QString>

#include <optional>
#include <vector>

// One line of text placed glyph by glyph from a per-font table of glyphs and
// advances, without a text layout. The log's rows are nearly all plain Latin
// text on one line, and shaping each of them in full costs more than the rest
// of the row's work. Text that needs more (characters beyond Latin-1 or
// missing from the font, control characters, or more than `maxWidth` of it,
// which must wrap) gets no run, and is laid out in full instead.
struct MonoRun {
    QGlyphRun glyphs; // baseline at the line's ascent
    std::vector<double> edges; // x of each character boundary, from 0 to the width
    double ascent = 0;
    double height = 0; // of the line, as a text layout rounds it

    static std::optional<MonoRun> shape(const QString &text, const QFont &font, double maxWidth);

    double width() const { return edges.back(); }
    // The character boundary nearest to `x`.
    int boundaryAt(double x) const;
};
