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
// Between the body and what the receive path read in it.
constexpr double readingGap = 16;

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
    return {Icon::infoOutline, &Pal::info, &Pal::textMuted};
}

// The row's parts in reading order: time, source, body, tag (empty ones are left out).
struct Texts {
    QString time;
    QString source;
    QString body;
    QString reading; // what the frame says and its reply time
    CrcTag tag;
};

// The frame's meaning and reply time; the cut mark is the tag's to show.
QString readingOf(const LogLine &line)
{
    const QString reply = LogText::replyText(line);
    if (line.meaning.isEmpty() || reply.isEmpty())
        return line.meaning + reply;
    return line.meaning + QStringLiteral("  ") + reply;
}

Texts textsOf(const LogLine &line, const RowOptions &options)
{
    return {options.showTimestamp ? line.timeText() : QString(),
            options.showSource ? LogText::sourcePrefix(line) : QString(),
            LogText::body(line, options.format), readingOf(line),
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

double pixelSize(const QFont &font)
{
    return font.pointSizeF() * 96.0 / 72.0;
}

} // namespace

RowOptions RowOptions::of(const AppState &state)
{
    const Settings::Receive &receive = state.settings.receive;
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
    appendPart(text, texts.body);
    if (!texts.reading.isEmpty())
        appendPart(text, texts.reading);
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
        bodyRight = std::max(x + minBodyWidth, width - widthOf(*tag) - tagGap);
        tag->origin.setX(bodyRight + tagGap);
    }

    QFont bodyFont = log.font;
    bodyFont.setItalic(line.dir == LogDir::sys);
    const double bodyWidth = std::max(minBodyWidth, bodyRight - x);
    place(layOut(texts.body, bodyFont, log.lineHeight, lookOf(line.dir).bodyTone, {x, padding}, bodyWidth));
    if (!texts.reading.isEmpty()) {
        // After the body on its last line where it fits, else on a line of its own.
        const Part &body = parts_.back();
        const double pitch = pixelSize(log.font) * log.lineHeight;
        const int lastLine = std::max(0, lineCount(body) - 1);
        const double bodyEnd = lastLineWidth(body);
        Part reading = layOut(texts.reading, log.font, log.lineHeight, &Pal::info, {x, padding}, bodyWidth);
        if (lineCount(reading) == 1 && bodyEnd + readingGap + widthOf(reading) <= bodyWidth)
            reading.origin = {x + bodyEnd + readingGap, padding + lastLine * pitch};
        else
            reading.origin = {x, padding + body.height};
        reading.band = reading.origin.y();
        place(std::move(reading));
    }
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
    part.text = text;
    part.origin = origin;
    part.tone = tone;
    // Lines follow the style's line height, each glyph line centred in its pitch.
    const double pitch = pixelSize(font) * lineHeight;
    part.height = pitch;
    part.mono = MonoRun::shape(text, font, wrapWidth);
    if (part.mono) {
        // Placed where a text layout puts its line (its positions are 1/64 px).
        part.monoTop = std::round((pitch - part.mono->height) / 2 * 64) / 64;
        return part;
    }
    part.layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(wrapWidth < unbounded ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    part.layout->setTextOption(option);
    part.layout->setCacheEnabled(true);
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
    return part;
}

double LogRow::widthOf(const Part &part)
{
    if (part.mono)
        return part.mono->width();
    double widest = 0;
    for (int i = 0; i < part.layout->lineCount(); ++i)
        widest = std::max(widest, part.layout->lineAt(i).naturalTextWidth());
    return widest;
}

int LogRow::lineCount(const Part &part)
{
    return part.mono ? 1 : part.layout->lineCount();
}

double LogRow::lastLineWidth(const Part &part)
{
    if (part.mono)
        return part.mono->width();
    const int lines = part.layout->lineCount();
    return lines > 0 ? part.layout->lineAt(lines - 1).naturalTextWidth() : 0;
}

void LogRow::place(Part part)
{
    appendPart(text_, {});
    part.start = static_cast<int>(text_.size());
    text_ += part.text;
    parts_.push_back(std::move(part));
}

int LogRow::hitTest(QPointF point) const
{
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const Part &part = parts_[i];
        const QPointF local = point - part.origin;
        if (local.x() < 0)
            return part.start;
        // Past this part's text but short of the next part: the end of this one.
        const bool last = i + 1 == parts_.size();
        if (!last && point.y() >= parts_[i + 1].band && point.x() >= parts_[i + 1].origin.x())
            continue;
        if (part.mono)
            return part.start + part.mono->boundaryAt(local.x());
        const QTextLayout &layout = *part.layout;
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
        const int from = std::max(selectionStart - part.start, 0);
        const int to = std::min(selectionEnd - part.start, static_cast<int>(part.text.size()));
        if (part.mono) {
            const QPointF top = origin + part.origin + QPointF(0, part.monoTop);
            if (from < to) {
                const MonoRun &run = *part.mono;
                painter.fillRect(QRectF(top.x() + run.edges[from], top.y(), run.edges[to] - run.edges[from], run.height),
                                 withAlpha(pal.accent, 0.28));
            }
            painter.drawGlyphRun(top, part.mono->glyphs);
            continue;
        }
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
