#include "ui/receive/mono_run.h"

#include <QHash>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>

namespace {

// The glyphs of the Latin-1 characters in one font, looked up as they are met
// by laying each out alone, so that they get the very advances a layout gives.
struct GlyphTable {
    QRawFont raw;
    double ascent = 0;
    double height = 0;
    std::array<quint32, 256> index{};
    std::array<double, 256> advance{};
    std::array<bool, 256> known{};

    // False when the font has no glyph of its own for `c`.
    bool lookUp(const QFont &font, char16_t c)
    {
        if (!known[c]) {
            known[c] = true;
            QTextLayout layout(QString(QChar(c)), font);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            if (runs.size() != 1 || runs.front().glyphIndexes().size() != 1 || runs.front().rawFont() != raw)
                return false;
            index[c] = runs.front().glyphIndexes().front();
            advance[c] = line.horizontalAdvance();
            ascent = line.ascent();
            height = line.height();
        }
        return index[c] != 0;
    }
};

GlyphTable &tableOf(const QFont &font)
{
    // Few fonts draw the log (the row styles, upright and italic), so the
    // tables live as long as the program.
    static QHash<QFont, GlyphTable> tables;
    auto found = tables.find(font);
    if (found == tables.end())
        found = tables.insert(font, GlyphTable{QRawFont::fromFont(font)});
    return *found;
}

bool plain(char16_t c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF);
}

} // namespace

std::optional<MonoRun> MonoRun::shape(const QString &text, const QFont &font, double maxWidth)
{
    GlyphTable &table = tableOf(font);
    if (!table.raw.isValid())
        return std::nullopt;
    const auto count = text.size();
    QList<quint32> indexes(count);
    QList<QPointF> positions(count);
    MonoRun run;
    run.edges.reserve(static_cast<std::size_t>(count) + 1);
    double x = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!plain(c) || !table.lookUp(font, c))
            return std::nullopt;
        indexes[i] = table.index[c];
        positions[i] = QPointF(x, table.ascent);
        run.edges.push_back(x);
        x += table.advance[c];
    }
    run.edges.push_back(x);
    run.ascent = table.ascent;
    run.height = table.height;
    if (x > maxWidth)
        return std::nullopt;
    run.glyphs.setRawFont(table.raw);
    run.glyphs.setGlyphIndexes(indexes);
    run.glyphs.setPositions(positions);
    return run;
}

int MonoRun::boundaryAt(double x) const
{
    const auto next = std::lower_bound(edges.begin(), edges.end(), x);
    if (next == edges.begin())
        return 0;
    if (next == edges.end())
        return static_cast<int>(edges.size()) - 1;
    const auto before = next - 1;
    return static_cast<int>((x - *before <= *next - x ? before : next) - edges.begin());
}
