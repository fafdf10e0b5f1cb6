/*
 * Shows the log as a scrolled column of LogRow objects that are laid out only when measured or
 * drawn. Lines are numbered by how many were appended before them, so a number stays with its line
 * while old ones are trimmed; rows_, top_ and the selection all use it. Scrolling, keys and
 * refresh() end in setTop(), which recomputes the end, clamps, updates the scroll bar and calls
 * repaintMoved(). That shifts the pixels already drawn when picture_ still describes them, and
 * otherwise asks for a full paint. The owner calls refresh() after the state changes.
 */
#include "ui/receive/log_view.h"

#include "session/app_state.h"
#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <climits>
#include <cmath>

namespace {

constexpr int wheelLines = 3;
constexpr double emptyIconSize = 26;

} // namespace

LogView::LogView(AppState &state, QWidget *parent) : QAbstractScrollArea(parent), state_(state)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    // Every paint fills what it draws, which lets the viewport move its pixels.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    refresh();
}

LogView::~LogView() = default;

// With 1000 lines appended and 300 kept, the first is 700 and endLine(), one past the newest, is
// 1000. An empty log makes both equal.
quint64 LogView::firstLine() const
{
    return state_.appendedLines - state_.logs.size();
}

quint64 LogView::endLine() const
{
    return state_.appendedLines;
}

// Needs firstLine() <= line < endLine(); the subtraction is unsigned, so a trimmed line would give
// a huge index.
const LogLine &LogView::lineAt(quint64 line) const
{
    return state_.logs[static_cast<std::size_t>(line - firstLine())];
}

double LogView::rowWidth() const
{
    return std::max(0, viewport()->width() - 2 * sideInset);
}

// Lays the line out on first use and caches it. A cached row fits one width and one set of
// options, so a change of either has to clear rows_.
LogRow &LogView::row(quint64 line)
{
    std::unique_ptr<LogRow> &slot = rows_[line];
    if (!slot)
        slot = std::make_unique<LogRow>(lineAt(line), options_, rowWidth());
    return *slot;
}

LogView::Position LogView::endPosition()
{
    // Walk back from the newest line until the rows fill the view.
    const double room = viewport()->height() - 2.0 * endInset;
    double filled = 0;
    for (quint64 line = endLine(); line > firstLine();) {
        --line;
        filled += row(line).height();
        // With 90 pixels of room and rows of 20, the fifth row from the end brings filled to 100,
        // so the top lies 10 pixels into it.
        if (filled >= room)
            return {line, filled - room};
    }
    return {firstLine(), 0};
}

int LogView::readableWidth()
{
    // The same for the whole run: the log's font and the style do not change.
    static const int width = [] {
        // Source and tag are not counted in the width. Digits 7 pixels wide would add 224 to the
        // 110 of the time and icon columns, before insets and scroll bar.
        constexpr int bodyCharacters = 32;
        const double body = QFontMetricsF(monoLog().font).horizontalAdvance(QString(bodyCharacters, u'0'));
        const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        return static_cast<int>(std::ceil(2 * sideInset + LogRow::timeColumn + LogRow::iconColumn + body)) + scrollBar;
    }();
    return width;
}

void LogView::setTopBand(int pixels)
{
    if (viewportMargins().top() != pixels)
        setViewportMargins(0, pixels, 0, 0);
}

void LogView::setShowsSource(bool shown)
{
    if (shown == showSource_)
        return;
    showSource_ = shown;
    refresh();
}

void LogView::refresh()
{
    RowOptions options = RowOptions::of(state_);
    options.showSource = showSource_;
    if (options != options_) {
        options_ = options;
        rows_.clear();
        repaintAll();
    }
    std::erase_if(rows_, [first = firstLine()](const auto &entry) { return entry.first < first; });
    // followed_ makes this run once per growth of the log, so a refresh without new lines leaves a
    // reader who scrolled up in place. While paused it is not advanced, and the first refresh
    // after resuming catches up.
    if (state_.settings.receive.autoScroll && !state_.paused && followed_ != state_.appendedLines) {
        followed_ = state_.appendedLines;
        top_ = endPosition();
    }
    setTop(top_);
}

void LogView::scrollToEnd()
{
    setTop(endPosition());
}

bool LogView::isAtEnd()
{
    return top_ >= endPosition();
}

void LogView::setTop(Position position)
{
    end_ = endPosition();
    top_ = std::clamp(position, Position{firstLine(), 0}, std::max(end_, Position{firstLine(), 0}));
    syncScrollBar();
    repaintMoved();
}

std::optional<double> LogView::distance(Position from, Position to)
{
    const double limit = viewport()->height();
    const bool down = from <= to;
    const Position first = down ? from : to;
    const Position last = down ? to : from;
    if (first.line < firstLine() || last.line > endLine())
        return std::nullopt;
    double pixels = last.offset - first.offset;
    for (quint64 line = first.line; line < last.line && pixels < limit; ++line)
        pixels += row(line).height();
    if (pixels >= limit)
        return std::nullopt;
    return down ? pixels : -pixels;
}

void LogView::repaintMoved()
{
    // A pending paint may cover a part of the old picture; moving pixels
    // under it would leave that part wrong.
    if (!picture_ || paintPending_) {
        repaintAll();
        return;
    }
    const std::optional<double> moved = distance(picture_->top, top_);
    if (!moved) {
        repaintAll();
        return;
    }
    const int dy = static_cast<int>(std::lround(*moved));
    if (dy != 0)
        viewport()->scroll(0, -dy);
    // Below the last complete row: new rows, or the rest of a cut one.
    const int from = std::max(0, static_cast<int>(std::floor(picture_->completeBottom)) - std::max(dy, 0));
    // In a view 300 high with completeBottom at 290, moving down by 40 repaints from 250. Moving
    // up by 40 repaints from 290, and scroll() itself exposes the strip at the top.
    if (from < viewport()->height())
        viewport()->update(0, from, viewport()->width(), viewport()->height() - from);
    picture_->top = top_;
    picture_->completeBottom -= dy;
    paintPending_ = true;
}

void LogView::repaintAll()
{
    picture_.reset();
    paintPending_ = true;
    viewport()->update();
}

void LogView::syncScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    // Without this, setValue() would come back through scrollContentsBy() and snap the top to a
    // whole line, losing its offset.
    const QSignalBlocker quiet(bar);
    const auto visibleRows = static_cast<int>(viewport()->height() / monoLog().rowHeight());
    // The bar counts lines, not pixels, so its maximum is the line in which the end position lies.
    bar->setRange(0, static_cast<int>(end_.line - firstLine()));
    bar->setPageStep(std::max(1, visibleRows));
    bar->setValue(static_cast<int>(top_.line - firstLine()));
}

void LogView::scrollContentsBy(int, int)
{
    // Only the scroll bar gets here: a drag or a click on its track.
    const QScrollBar *bar = verticalScrollBar();
    // The last step goes to end_ with its offset; the start of that line alone could leave the
    // newest row cut off.
    if (bar->value() >= bar->maximum())
        setTop(end_);
    else
        setTop({firstLine() + static_cast<quint64>(bar->value()), 0});
}

bool LogView::keepTopInLog()
{
    if (top_.line >= firstLine())
        return false;
    top_ = {firstLine(), 0};
    return true;
}

void LogView::scrollBy(double pixels)
{
    // Whole pixels keep the rows on the pixel grid.
    pixels = std::round(pixels);
    // Trimming may have removed the top line, and row() must not be asked for it.
    keepTopInLog();
    Position position = top_;
    if (pixels > 0) {
        while (pixels > 0 && position.line < endLine()) {
            // With rows of 20, offset 15 and 30 to go, 5 finish this row, 20 the next, and the
            // last 5 become the offset in the third.
            const double rest = row(position.line).height() - position.offset;
            if (pixels < rest) {
                position.offset += pixels;
                break;
            }
            pixels -= rest;
            position = {position.line + 1, 0};
        }
    } else {
        pixels = -pixels;
        while (pixels > 0) {
            if (pixels <= position.offset) {
                position.offset -= pixels;
                break;
            }
            pixels -= position.offset;
            if (position.line <= firstLine()) {
                position.offset = 0;
                break;
            }
            --position.line;
            // Starts at the bottom edge of the row above, so the next round takes its pixels off
            // that height: offset 5 and 10 up end at 15 in a row of 20.
            position.offset = row(position.line).height();
        }
    }
    setTop(position);
}

void LogView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const bool following = state_.settings.receive.autoScroll && !state_.paused;
    rows_.clear();
    repaintAll();
    // While following, the end is found anew because wrapping may have changed the heights;
    // otherwise the same top line stays.
    setTop(following ? endPosition() : top_);
}

void LogView::paintEvent(QPaintEvent *event)
{
    const Pal pal = Pal::of(this);
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    painter.fillRect(dirty, pal.bg);
    // Cleared before the work below, so that a repaintAll() made there leaves it set for the next
    // paint.
    paintPending_ = false;
    if (state_.logs.empty()) {
        // The empty state is centred: any change moves it.
        picture_.reset();
        paintEmptyState(painter, pal);
        return;
    }
    // Rows outside the dirty area are already on screen as they are, unless
    // trimming moved the top since.
    if (keepTopInLog() && dirty != viewport()->rect())
        repaintAll();
    picture_ = Picture{top_, 0};

    const TextPoint start = anchor_ ? std::min(*anchor_, cursor_) : TextPoint{};
    const TextPoint end = anchor_ ? std::max(*anchor_, cursor_) : TextPoint{};
    std::unordered_map<quint64, std::unique_ptr<LogRow>> kept;
    double y = endInset - top_.offset;
    for (quint64 line = top_.line; line < endLine() && y < viewport()->height(); ++line) {
        LogRow &shown = row(line);
        int from = 0;
        int to = 0;
        if (anchor_ && line >= start.line && line <= end.line) {
            from = line == start.line ? start.position : 0;
            to = line == end.line ? end.position : INT_MAX;
        }
        if (y < dirty.bottom() + 1 && y + shown.height() > dirty.top())
            shown.paint(painter, QPointF(sideInset, y), pal, from, to);
        y += shown.height();
        if (y <= viewport()->height())
            picture_->completeBottom = y;
        // Moving the visible rows out leaves in rows_ only those not on screen, of which the ones
        // before end_ are then dropped; this bounds the cache.
        kept.insert(rows_.extract(line));
    }
    // The rows at the end stay laid out: the next refresh measures them again.
    std::erase_if(rows_, [this](const auto &entry) { return entry.first < end_.line; });
    kept.merge(rows_);
    rows_ = std::move(kept);
}

void LogView::paintEmptyState(QPainter &painter, const Pal &pal)
{
    const QFont title = uiFont(12);
    const QFont caption = uiFont(11);
    const double titleHeight = QFontMetricsF(title).height();
    const double captionHeight = QFontMetricsF(caption).height();
    const double gap = 8;
    const double total = emptyIconSize + gap + titleHeight + 4 + captionHeight;
    const QRectF area = viewport()->rect();
    double y = area.center().y() - total / 2;
    paintIcon(painter, QRectF(area.left(), y, area.width(), emptyIconSize), Icon::terminal, emptyIconSize,
              pal.textMuted);
    y += emptyIconSize + gap;
    painter.setPen(pal.textMuted);
    painter.setFont(title);
    painter.drawText(QRectF(area.left(), y, area.width(), titleHeight), Qt::AlignCenter,
                     tr("等待数据…"));
    y += titleHeight + 4;
    painter.setFont(caption);
    painter.drawText(QRectF(area.left(), y, area.width(), captionHeight), Qt::AlignCenter,
                     tr("打开通道后收到的数据会显示在这里"));
}

LogView::TextPoint LogView::pointAt(QPoint point)
{
    if (state_.logs.empty())
        return {};
    keepTopInLog();
    double y = endInset - top_.offset;
    if (point.y() < y)
        return {top_.line, 0};
    for (quint64 line = top_.line; line < endLine(); ++line) {
        const LogRow &candidate = row(line);
        if (point.y() < y + candidate.height())
            return {line, candidate.hitTest(QPointF(point.x() - sideInset, point.y() - y))};
        y += candidate.height();
    }
    const quint64 last = endLine() - 1;
    return {last, static_cast<int>(row(last).text().size())};
}

QString LogView::selectedText() const
{
    if (!anchor_ || state_.logs.empty())
        return {};
    const TextPoint start = std::min(*anchor_, cursor_);
    const TextPoint end = std::max(*anchor_, cursor_);
    QStringList lines;
    const quint64 from = std::max(start.line, firstLine());
    const quint64 to = std::min(end.line, endLine() - 1);
    for (quint64 line = from; line <= to && from <= to; ++line) {
        const QString text = LogRow::plainText(lineAt(line), options_);
        const int begin = line == start.line ? start.position : 0;
        const int stop = line == end.line ? end.position : static_cast<int>(text.size());
        lines << text.mid(begin, std::max(0, stop - begin));
    }
    return lines.join(u'\n');
}

void LogView::selectAll()
{
    if (state_.logs.empty())
        return;
    anchor_ = TextPoint{firstLine(), 0};
    // INT_MAX stands for the end of the line, cut to length by its readers. Lines that arrive
    // later stay outside the selection.
    cursor_ = {endLine() - 1, INT_MAX};
    repaintAll();
}

void LogView::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void LogView::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    // One wheel notch is 120 units and moves three rows; a device that reports pixels is followed
    // by pixels. The sign flips because a positive delta means up.
    const double step = pixels.isNull() ? -event->angleDelta().y() / 120.0 * wheelLines * monoLog().rowHeight()
                                        : -pixels.y();
    scrollBy(step);
    event->accept();
}

void LogView::keyPressEvent(QKeyEvent *event)
{
    // A page leaves one row of overlap, and moves at least one pixel in a tiny view.
    const double page = std::max(1.0, viewport()->height() - monoLog().rowHeight());
    if (event->matches(QKeySequence::Copy))
        copySelection();
    else if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (event->key() == Qt::Key_PageDown)
        scrollBy(page);
    else if (event->key() == Qt::Key_PageUp)
        scrollBy(-page);
    else if (event->key() == Qt::Key_Down)
        scrollBy(monoLog().rowHeight());
    else if (event->key() == Qt::Key_Up)
        scrollBy(-monoLog().rowHeight());
    else if (event->key() == Qt::Key_End)
        scrollToEnd();
    else if (event->key() == Qt::Key_Home)
        setTop({firstLine(), 0});
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void LogView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons leave the selection alone, so the context menu can still copy it.
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    cursor_ = pointAt(event->position().toPoint());
    anchor_ = cursor_;
    selecting_ = true;
    repaintAll();
}

void LogView::mouseMoveEvent(QMouseEvent *event)
{
    if (!selecting_)
        return;
    const QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls on, so a selection can run beyond the view.
    if (point.y() < 0)
        scrollBy(point.y());
    else if (point.y() > viewport()->height())
        scrollBy(point.y() - viewport()->height());
    // Taken after the scroll, since pointAt() measures from the new top.
    cursor_ = pointAt(point);
    repaintAll();
}

void LogView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        selecting_ = false;
}

void LogView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(tr("复制"), this, &LogView::copySelection);
    // A plain click sets anchor_ without selecting text, so the text is tested and not the anchor.
    copy->setEnabled(!selectedText().isEmpty());
    menu.addAction(tr("全选"), this, &LogView::selectAll);
    menu.exec(event->globalPos());
}
