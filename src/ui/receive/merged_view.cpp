/*
 * Paints the merged rows of several sessions into a scrolling viewport. A change in the log starts
 * a single-shot timer, and its timeout runs refresh(), which fits the scroll bar to the row count
 * and asks for a repaint; paintEvent() then lays out just the rows that fill the view. The scroll
 * bar counts rows, not pixels. following_ ties the two together: it decides whether refresh()
 * moves the bar to the last row and from which end painting starts.
 */
#include "ui/receive/merged_view.h"

#include "session/app_state.h"
#include "session/merged_log.h"
#include "ui/theme/series_colors.h"
#include "ui/theme/text_styles.h"
#include "ui/theme/theme_controller.h"

#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int refreshMs = 33;

} // namespace

MergedView::MergedView(MergedLog &log, std::function<int(int)> colourOf, QWidget *parent)
    : QAbstractScrollArea(parent), log_(log), colourOf_(std::move(colourOf))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(1);
    // Qt no longer clears the viewport before a paint, so paintEvent() has to fill all of it, even
    // with no rows to draw.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    coalesce_.setSingleShot(true);
    coalesce_.setInterval(refreshMs);
    connect(&coalesce_, &QTimer::timeout, this, &MergedView::refresh);
    // A flood announces a change per row: the view takes them once per frame.
    connect(&log_, &MergedLog::changed, this, [this] {
        // Restarting a running timer would push its timeout back with each new row, and a steady
        // stream would hold off the refresh.
        if (!coalesce_.isActive())
            coalesce_.start();
    });
    // Scrolled away from the end the view stays put; back at the end it follows again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        following_ = value >= verticalScrollBar()->maximum();
        viewport()->update();
    });
    refresh();
}

void MergedView::setFormat(bool hex, bool mixed)
{
    if (hex == hex_ && mixed == mixed_)
        return;
    hex_ = hex;
    mixed_ = mixed;
    viewport()->update();
}

void MergedView::refresh()
{
    const int last = static_cast<int>(std::max<qsizetype>(0, log_.size() - 1));
    QScrollBar *bar = verticalScrollBar();
    // A shorter range or setValue() would otherwise emit valueChanged and recompute following_
    // halfway through the update.
    const QSignalBlocker quiet(bar);
    bar->setRange(0, last);
    // One row per 20 pixels of height, so a 600 pixel view pages by 30 rows.
    bar->setPageStep(std::max(1, viewport()->height() / 20));
    if (following_)
        bar->setValue(last);
    viewport()->update();
}

RowOptions MergedView::optionsFor(int session) const
{
    RowOptions options;
    if (const AppState *state = log_.sessions().value(session))
        options = RowOptions::of(*state);
    // Set after the session's own options are copied in, so that the view's format and the
    // timestamp win over them.
    options.format.hex = hex_;
    options.format.mixed = mixed_;
    options.showTimestamp = true;
    return options;
}

void MergedView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

void MergedView::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    const ThemeController *theme = ThemeController::of(this);
    const bool dark = theme ? theme->dark() : true;
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), pal.panel);
    // Cleared before the early return, so an empty log also leaves paintedTexts() empty.
    painted_.clear();
    const qsizetype count = log_.size();
    if (count == 0)
        return;

    // Laid out from the end upwards while following, else down from the row at the top.
    const double height = viewport()->height();
    // An 800 pixel viewport leaves 800 - 20 - 132 = 648 for the row; below 272 the floor of 120
    // holds.
    const double width = std::max(120.0, viewport()->width() - 2.0 * sideInset - sessionColumn);
    struct Placed {
        int session;
        std::unique_ptr<LogRow> row;
    };
    std::deque<Placed> rows;
    double used = 0;
    // Adds each row's height to `used`, which is what ends the loops below.
    const auto lay = [&](qsizetype index) {
        const MergedLog::Row merged = log_.row(index);
        auto row = std::make_unique<LogRow>(merged.line, optionsFor(merged.session), width);
        used += row->height();
        return Placed{merged.session, std::move(row)};
    };
    if (following_) {
        for (qsizetype i = count - 1; i >= 0 && used < height; --i)
            rows.push_front(lay(i));
    } else {
        for (qsizetype i = verticalScrollBar()->value(); i < count && used < height; ++i)
            rows.push_back(lay(i));
    }
    // With 30 pixel rows in a 100 pixel view, four rows use 120 and start at -20, so the newest
    // ends on the bottom edge. Two rows use 60 and start at 0.
    double y = following_ ? std::min(0.0, height - used) : 0;
    const QFont nameFont = uiFont(11, QFont::Medium);
    for (const Placed &placed : rows) {
        painter.setFont(nameFont);
        const QString name = log_.nameOf(placed.session);
        const QColor colour = seriesColor(pal, dark, colourOf_(placed.session));
        const double rowHeight = placed.row->height();
        painter.setPen(colour);
        const QString shown = painter.fontMetrics().elidedText(name, Qt::ElideMiddle, sessionColumn - 12);
        // Beside the row's first line, as the time is.
        const double firstLine = std::min(rowHeight, monoLog().rowHeight() + 2 * LogRow::padding);
        painter.drawText(QRectF(sideInset, y, sessionColumn - 12, firstLine),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        painter.fillRect(QRectF(sideInset + sessionColumn - 6, y + 2, 2, std::max(0.0, rowHeight - 4)), colour);
        placed.row->paint(painter, QPointF(sideInset + sessionColumn, y), pal, 0, 0);
        painted_ << name + u'|' + placed.row->text();
        y += rowHeight;
    }
}
