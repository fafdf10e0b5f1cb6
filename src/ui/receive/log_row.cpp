/*
 * Turns one log line into positioned text parts, and answers painting and hit testing from them.
 * The constructor gathers the strings, lays each out with layOut() and hands it to place(), which
 * appends its string to text_ and records where it starts. That start offset links the two
 * directions: hitTest() goes from a pixel to a part and on to an offset in text_, paint() from a
 * range of text_ back to each part. plainText() builds the same string without any layout, so both
 * must join the parts alike.
 */
#include "ui/receive/log_row.h"

#include "session/app_state.h"
#include "ui/receive/crc_tag.h"
#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr double tagSize = 10.5;
// A body squeezed by a long source or tag still gets a few characters a line.
constexpr double minBodyWidth = 48;
constexpr double unbounded = 1e6;

struct Look {
    Icon icon;
    PalRole iconTone;
    PalRole bodyTone;
};

Look lookOf(LogDir dir)
{
    switch (dir) {
    case LogDir::rx: return {Icon::arrowDownward, &Pal::ok, &Pal::text};
    case LogDir::tx: return {Icon::arrowUpward, &Pal::tx, &Pal::tx};
    case LogDir::sys: return {Icon::infoOutline, &Pal::info, &Pal::textMuted};
    case LogDir::err: return {Icon::errorOutline, &Pal::error, &Pal::error};
    }
    // Reached only by a value outside the enumerators; it gets the look of a system line.
    return {Icon::infoOutline, &Pal::info, &Pal::textMuted};
}

// The row's parts in reading order: time, source, body, tag (empty ones are left out).
struct Texts {
    QString time;
    QString source;
    QString body;
    CrcTag tag;
};

// Both the constructor and plainText() take their strings from here, which keeps offsets from a
// laid-out row valid in the plain text.
Texts textsOf(const LogLine &line, const RowOptions &options)
{
    return {options.showTimestamp ? line.timeText() : QString(),
            options.showSource ? LogText::sourcePrefix(line) : QString(),
            LogText::body(line, options.format),
            CrcTag::of(line, options.frameMarker, options.rxCrc, options.rxCrcSwap)};
}

// Parts are joined by one space, except after the source prefix, which
// already ends with one.
void appendPart(QString &text, const QString &part)
{
    if (!text.isEmpty() && !text.endsWith(u' '))
        text += u' ';
    text += part;
}

// Needs a font sized in points: 10.5 pt at 96 dpi is 14 pixels. A font sized in pixels reports -1
// here.
double pixelSize(const QFont &font)
{
    return font.pointSizeF() * 96.0 / 72.0;
}

} // namespace

RowOptions RowOptions::of(const AppState &state)
{
    const Settings::Receive &receive = state.settings.receive;
    // showSource is left at its default, true; LogView overwrites it with its own choice.
    return {LogText::BodyFormat::of(receive), receive.showTimestamp, receive.frameMarker, receive.rxCrc, receive.rxCrcSwap};
}

QString LogRow::plainText(const LogLine &line, const RowOptions &options)
{
    const Texts texts = textsOf(line, options);
    QString text;
    for (const QString &part : {texts.time, texts.source}) {
        if (!part.isEmpty())
            appendPart(text, part);
    }
    // The body is added even when empty, as the constructor does through place(), so the separator
    // before it is the same in both.
    appendPart(text, texts.body);
    if (!texts.tag.text.isEmpty())
        appendPart(text, texts.tag.text);
    return text;
}

LogRow::LogRow(const LogLine &line, const RowOptions &options, double width) : dir_(line.dir)
{
    const Texts texts = textsOf(line, options);
    const TextStyle small = monoSmall();
    const TextStyle tagStyle = small.sized(tagSize);
    const TextStyle log = monoLog();
    const double bodyLine = log.rowHeight();
    // The small parts sit centred on the body's first line.
    const auto smallTop = [&](const TextStyle &style) { return padding + (bodyLine - style.rowHeight()) / 2; };
    body_ = texts.body;
    tagText_ = texts.tag.text;
    tagPassed_ = texts.tag.passed;

    double x = 0;
    if (!texts.time.isEmpty()) {
        place(layOut(texts.time, small.font, small.lineHeight, &Pal::textMuted, {x, smallTop(small)}, unbounded));
        // A fixed step, not the text's width, keeps the icons of successive rows in one column.
        x += timeColumn;
    }
    iconBox_ = QRectF(x, padding, iconColumn, bodyLine);
    x += iconColumn;
    if (!texts.source.isEmpty()) {
        place(layOut(texts.source, small.font, small.lineHeight, &Pal::info, {x, smallTop(small)}, unbounded));
        x += widthOf(parts_.back());
    }

    // The tag keeps its natural width at the right; the body takes what is left.
    std::optional<Part> tag;
    double bodyRight = width;
    if (!texts.tag.text.isEmpty()) {
        tag = layOut(texts.tag.text, tagStyle.font, tagStyle.lineHeight, texts.tag.passed ? &Pal::ok : &Pal::error,
                     {0, smallTop(tagStyle)}, unbounded);
        // At width 400, with x at 110 and a tag 60 wide, the body ends at 332 and the tag starts
        // at 340. At width 200 the minimum wins: the body ends at 158 and the tag, from 166 to
        // 226, runs past the width.
        bodyRight = std::max(x + minBodyWidth, width - widthOf(*tag) - tagGap);
        tag->origin.setX(bodyRight + tagGap);
    }

    QFont bodyFont = log.font;
    bodyFont.setItalic(line.dir == LogDir::sys);
    place(layOut(texts.body, bodyFont, log.lineHeight, lookOf(line.dir).bodyTone, {x, padding},
                 std::max(minBodyWidth, bodyRight - x)));
    // The tag was laid out first for its width but is placed last, so its text follows the body in
    // text_.
    if (tag)
        place(std::move(*tag));

    double bottom = padding + bodyLine;
    for (const Part &part : parts_)
        bottom = std::max(bottom, part.origin.y() + part.height);
    height_ = std::ceil(bottom + padding);
}

LogRow::~LogRow() = default;

LogRow::Part LogRow::layOut(const QString &text, const QFont &font, double lineHeight, PalRole tone, QPointF origin,
                            double wrapWidth)
{
    Part part;
    part.layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(wrapWidth < unbounded ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    part.layout->setTextOption(option);
    part.layout->setCacheEnabled(true);
    // Lines follow the style's line height, each glyph line centred in its pitch.
    const double pitch = pixelSize(font) * lineHeight;
    part.layout->beginLayout();
    for (int index = 0;; ++index) {
        QTextLine line = part.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(wrapWidth);
        line.setPosition(QPointF(0, index * pitch + (pitch - line.height()) / 2));
    }
    part.layout->endLayout();
    part.glyphs = part.layout->glyphRuns();
    part.height = part.layout->lineCount() * pitch;
    part.origin = origin;
    part.tone = tone;
    return part;
}

double LogRow::widthOf(const Part &part)
{
    double widest = 0;
    for (int i = 0; i < part.layout->lineCount(); ++i)
        widest = std::max(widest, part.layout->lineAt(i).naturalTextWidth());
    return widest;
}

void LogRow::place(Part part)
{
    // An empty part adds just the separator, so start points past it: after an 8-character time
    // the next part starts at 9.
    appendPart(text_, {});
    part.start = static_cast<int>(text_.size());
    text_ += part.layout->text();
    parts_.push_back(std::move(part));
}

int LogRow::hitTest(QPointF point) const
{
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const Part &part = parts_[i];
        const QPointF local = point - part.origin;
        // True only for the first part, since a later one is reached only once the point is past
        // its left edge.
        if (local.x() < 0)
            return part.start;
        // Past this part's text but short of the next part: the end of this one.
        const bool last = i + 1 == parts_.size();
        if (!last && point.x() >= parts_[i + 1].origin.x())
            continue;
        const QTextLayout &layout = *part.layout;
        // A point below the last line falls back to that line.
        int lineIndex = layout.lineCount() - 1;
        for (int l = 0; l < layout.lineCount(); ++l) {
            if (local.y() < layout.lineAt(l).rect().bottom()) {
                lineIndex = l;
                break;
            }
        }
        if (lineIndex < 0)
            return part.start;
        return part.start + layout.lineAt(lineIndex).xToCursor(local.x());
    }
    return static_cast<int>(text_.size());
}

void LogRow::paint(QPainter &painter, QPointF origin, const Pal &pal, int selectionStart, int selectionEnd) const
{
    for (const Part &part : parts_) {
        painter.setPen(pal.*part.tone);
        // Moves the selection into the part's own offsets. For a part of 20 characters starting at
        // 9, [5, 12) becomes [0, 3). A range that misses the part leaves from at or above to, and
        // an end of INT_MAX is cut to the part's length.
        const int from = std::max(selectionStart - part.start, 0);
        const int to = std::min(selectionEnd - part.start, static_cast<int>(part.layout->text().size()));
        if (from < to) {
            QTextLayout::FormatRange range;
            range.start = from;
            range.length = to - from;
            range.format.setBackground(withAlpha(pal.accent, 0.28));
            range.format.setForeground(pal.*part.tone);
            part.layout->draw(&painter, origin + part.origin, {range});
            continue;
        }
        for (const QGlyphRun &run : part.glyphs)
            painter.drawGlyphRun(origin + part.origin, run);
    }
    const Look look = lookOf(dir_);
    paintIcon(painter, iconBox_.translated(origin), look.icon, iconSize, pal.*look.iconTone);
}
