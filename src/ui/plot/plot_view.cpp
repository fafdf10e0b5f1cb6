/*
 * Draws the series of a PlotFeed's store as one SeriesCurve each. New points start a timer whose
 * sync() adds missing curves, refits the axes and queues a repaint; a cleared feed or a changed x
 * axis goes through rebuild(), which drops the curves first. Most controls write to the state's
 * settings and call touch(), and refresh() then applies what changed; the fixed range and the
 * choice of visible curves live in the view alone. sync() matches curves_ to the store's series by
 * index, so the two must keep the same order.
 */
#include "ui/plot/plot_view.h"

#include "session/app_state.h"
#include "session/plot_csv.h"
#include "session/plot_feed.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/mini_button.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/num_box.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/surface.h"
#include "ui/controls/tone_label.h"
#include "ui/controls/v_divider.h"
#include "ui/plot/plot_canvas.h"
#include "ui/plot/series_curve.h"
#include "ui/refresh_gate.h"
#include "ui/theme/series_colors.h"
#include "ui/theme/text_styles.h"
#include "ui/theme/theme_controller.h"

#include <qcustomplot.h>

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double lineWidth = 1.0;
// Room above and below the fitted curves, as a share of their span.
constexpr double valueMargin = 0.05;

ToneLabel *caption(const QString &text)
{
    return new ToneLabel(text, &Pal::textDim, uiFont(11.5));
}

PlotDecimation::Key keyKind(bool time)
{
    return time ? PlotDecimation::Key::time : PlotDecimation::Key::sample;
}

// An empty `range` takes `more` as it is, so that no zero slips into the union: 2 to 5 joined with
// 4 to 9 gives 2 to 9.
void widen(std::optional<QCPRange> &range, const QCPRange &more)
{
    range = range ? QCPRange(std::min(range->lower, more.lower), std::max(range->upper, more.upper)) : more;
}

} // namespace

// plot_ has to be initialised before cursor_, readOut_ and legend_, which are built on it. The
// plot owns the two items.
PlotView::PlotView(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), feed_(new PlotFeed(state, this)), plot_(new PlotCanvas),
      cursor_(new QCPItemStraightLine(plot_)), readOut_(new QCPItemText(plot_)), xAxis_(new MiniDropdown),
      fixedChip_(new ChipButton(tr("固定 Y"))), window_(new NumBox(state.settings.receive.plotWindow, PlotSeriesStore::minWindow,
                                                                 PlotSeriesStore::maxWindow)),
      besideChip_(new ChipButton(tr("并排"))), csv_(new MiniButton(Icon::save, tr("CSV"), 24)),
      png_(new MiniButton(Icon::save, tr("PNG"), 24)), legend_(*plot_), legendMenu_(new QMenu(this)),
      timeAxis_(state.settings.receive.plotTimeAxis)
{
    xAxis_->setLeastWidth(72);
    xAxis_->setToolTip(tr("横轴：接收时间、采样序号，或一条曲线的值（XY 图）"));
    connect(xAxis_, &MiniDropdown::changed, this, [this](const QVariant &value) {
        if (!value.isValid())
            return;
        // A series' name, or whether the time is the axis.
        if (value.typeId() == QMetaType::QString) {
            // plotTimeAxis keeps its last value meanwhile; a plotXSeries that is not empty is what
            // makes a series the axis.
            state_.settings.receive.plotXSeries = value.toString();
        } else {
            state_.settings.receive.plotTimeAxis = value.toBool();
            state_.settings.receive.plotXSeries.clear();
        }
        // Nothing is switched here: refresh() compares the settings with timeAxis_ and xSeries_
        // and changes the axis when they differ.
        state_.touch();
    });
    fixedChip_->setToolTip(tr("固定纵轴范围，可用滚轮缩放、拖动平移"));
    connect(fixedChip_, &QAbstractButton::clicked, this, [this] { setFixedRange(!fixedY_); });
    window_->setSuffix(tr("点"));
    window_->setFixedWidth(96);
    window_->setToolTip(tr("每条曲线保留的最新点数"));
    connect(window_, &NumBox::changed, this, [this](int value) {
        state_.settings.receive.plotWindow = value;
        state_.touch();
    });
    besideChip_->setToolTip(tr("波形与接收区并排显示；关闭时波形代替接收区"));
    connect(besideChip_, &QAbstractButton::clicked, this, [this] {
        state_.settings.receive.plotBeside = !state_.settings.receive.plotBeside;
        state_.touch();
    });
    csv_->setToolTip(tr("把曲线数据导出为 CSV"));
    png_->setToolTip(tr("把波形图导出为 PNG"));
    connect(csv_, &QAbstractButton::clicked, this, [this] { askExport(false); });
    connect(png_, &QAbstractButton::clicked, this, [this] { askExport(true); });

    auto *bar = new Surface(&Pal::bar, Qt::BottomEdge);
    bar->setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 0, 10, 1);
    row->setSpacing(6);
    row->addWidget(caption(tr("X 轴")));
    row->addWidget(xAxis_);
    row->addWidget(fixedChip_);
    row->addWidget(new VDivider(16));
    row->addWidget(caption(tr("窗口")));
    row->addWidget(window_);
    row->addWidget(besideChip_);
    row->addStretch(1);
    row->addWidget(csv_);
    row->addWidget(png_);

    auto *column = new QVBoxLayout(this);
    // One pixel on the left for the line between the log and the plot.
    column->setContentsMargins(1, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(plot_, 1);

    // Long curves are drawn from a few points per pixel column, unsmoothed,
    // as one polyline: a one-pixel pen then takes the raster engine's fast
    // path in one pass, where separate segments cost a call each.
    // Dragging skips smoothing.
    plot_->setPlottingHint(QCP::phFastPolylines, false);
    plot_->setNoAntialiasingOnDrag(true);
    // Without tracking, mouseMove would come only while a button is held, and the read-out follows
    // the bare pointer.
    plot_->setMouseTracking(true);
    plot_->installEventFilter(this);
    // The legend sits right of the curves, never over them, at the top of a
    // column whose rest stays empty.
    plot_->legend->setVisible(true);
    // take() releases the legend from the inset layout without deleting it, so that it can move to
    // the side column.
    plot_->axisRect()->insetLayout()->take(plot_->legend);
    auto *side = new QCPLayoutGrid;
    plot_->plotLayout()->addElement(0, 1, side);
    // A stretch close to nothing keeps the column at the width the legend needs and leaves the
    // rest to the curves. The row factors below do the same for the height, with the empty element
    // taking what the legend does not use.
    plot_->plotLayout()->setColumnStretchFactor(1, 0.001);
    side->setMargins(QMargins(0, 8, 8, 8));
    side->addElement(0, 0, plot_->legend);
    side->addElement(1, 0, new QCPLayoutElement(plot_));
    side->setRowStretchFactors({0.001, 1.0});
    // Drag and zoom act on the values only, because fitAxes() sets the x range anew on each sync.
    // Neither works until setFixedRange() switches the interactions on.
    plot_->axisRect()->setRangeDrag(Qt::Vertical);
    plot_->axisRect()->setRangeZoom(Qt::Vertical);
    for (QCPAxis *axis : {plot_->xAxis, plot_->yAxis}) {
        axis->setTickLabelFont(monoSmall().font);
        axis->grid()->setSubGridVisible(false);
    }
    plot_->legend->setFont(uiFont(11));
    plot_->legend->setIconSize(16, 8);
    // Has to come before the first sync(), as addCurve() copies timeAxis_ and xSeries_ into each
    // curve.
    useAxis(timeAxis_, state.settings.receive.plotXSeries);
    listAxisChoices();

    cursor_->setVisible(false);
    cursor_->setClipToAxisRect(true);
    readOut_->setVisible(false);
    readOut_->setFont(monoSmall().font);
    // Placed by shares of the axis rectangle, so the text stays in the upper left corner whatever
    // the axes show.
    readOut_->position->setType(QCPItemPosition::ptAxisRectRatio);
    readOut_->position->setCoords(0.01, 0.02);
    readOut_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    readOut_->setTextAlignment(Qt::AlignLeft);
    readOut_->setPadding(QMargins(6, 4, 6, 4));

    connect(plot_, &QCustomPlot::legendClick, this,
            [this](QCPLegend *, QCPAbstractLegendItem *item, QMouseEvent *event) {
                // Null when the click met no entry or a count line; the loop then does not run.
                auto *entry = qobject_cast<QCPPlottableLegendItem *>(item);
                for (std::size_t i = 0; entry && i < curves_.size(); ++i) {
                    if (curves_[i].graph != entry->plottable())
                        continue;
                    if (event->button() == Qt::RightButton)
                        openLegendMenu(static_cast<int>(i), event->globalPosition().toPoint());
                    else
                        toggleSeries(static_cast<int>(i));
                }
            });
    connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent *event) { readOutAt(event->position().toPoint()); });

    syncTimer_.setSingleShot(true);
    syncTimer_.setInterval(repaintMs);
    connect(&syncTimer_, &QTimer::timeout, this, &PlotView::sync);
    connect(feed_, &PlotFeed::pointsAdded, this, &PlotView::scheduleSync);
    connect(feed_, &PlotFeed::cleared, this, &PlotView::rebuild);
    new RefreshGate(state, this, [this] { refresh(); });
    refresh();
}

PlotView::~PlotView() = default;

QWidget *PlotView::canvas() const
{
    return plot_;
}

void PlotView::refresh()
{
    // The setting may lie outside the store's limits; the box gets the nearest value allowed.
    window_->setValue(std::clamp(state_.settings.receive.plotWindow, PlotSeriesStore::minWindow, PlotSeriesStore::maxWindow));
    if (besideChip_->isSelected() != state_.settings.receive.plotBeside) {
        besideChip_->setSelected(state_.settings.receive.plotBeside);
        // Only the one-pixel line at the left edge depends on this setting, so only that strip is
        // repainted.
        update(QRect(0, 0, 1, height()));
    }
    fixedChip_->setSelected(fixedY_);
    if (state_.settings.receive.plotTimeAxis != timeAxis_ || state_.settings.receive.plotXSeries != xSeries_) {
        // The axis first, then the curves: those made by rebuild() take over the axis set here.
        useAxis(state_.settings.receive.plotTimeAxis, state_.settings.receive.plotXSeries);
        rebuild();
    }
    listAxisChoices();
}

bool PlotView::event(QEvent *event)
{
    followTheme(this, event, &PlotView::applyTheme);
    // Points that came while hidden are drawn once the plot shows again.
    if (event->type() == QEvent::Show)
        scheduleSync();
    return QWidget::event(event);
}

// Paints just the pixel column that the layout's left margin leaves free; the bar and the plot
// cover the rest.
void PlotView::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, 1, height()), state_.settings.receive.plotBeside ? pal.divider : pal.bg);
}

bool PlotView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != plot_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Leave)
        hideReadOut();
    if (event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const int steps = wheel->angleDelta().y() > 0 ? -1 : 1;
        // Wheel up moves towards the first entry. Returning true ends the event here, so that
        // scrolling the legend does not zoom a fixed y axis as well.
        if (legend_.scroll(wheel->position().toPoint(), steps)) {
            redraw();
            return true;
        }
    }
    // The legend fits the plot area the resize gives, once it is laid out.
    if (event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] {
            layoutLegend();
            redraw();
        });
    return QWidget::eventFilter(watched, event);
}

// The timer is started only when idle. Restarting it for each point would put the repaint off for
// as long as points arrive faster than repaintMs.
void PlotView::scheduleSync()
{
    // A hidden plot takes no new points; the store keeps them.
    if (isVisible() && !syncTimer_.isActive())
        syncTimer_.start();
}

// Brings curves_ up to the store without touching curves that are already there. New series are
// expected at the end of the store's list, where i reaches curves_.size().
void PlotView::sync()
{
    const auto &series = feed_->store().series();
    bool relabel = false;
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (i == curves_.size())
            addCurve(series[i].name);
        const PlotSeriesStore::Series &source = series[i];
        // Taken only after addCurve(), whose push_back may move the vector and leave an earlier
        // reference dangling.
        Curve &curve = curves_[i];
        // `labelled` is false on a new curve, so one without a unit still gets its legend entry.
        if (curve.unit != source.unit || !curve.labelled) {
            curve.unit = source.unit;
            curve.labelled = relabel = true;
        }
        // With more points than pixel columns smoothing shows nothing and
        // costs most of a repaint.
        curve.graph->setAntialiased(source.points.size() <= static_cast<std::size_t>(plot_->axisRect()->width()));
    }
    // One flag for the whole loop: however many series are new, the legend is laid out once.
    if (relabel) {
        layoutLegend();
        listAxisChoices();
    }
    fitAxes();
    redraw();
}

void PlotView::layoutLegend()
{
    std::vector<QCPAbstractPlottable *> graphs;
    QStringList labels;
    for (const Curve &curve : curves_) {
        graphs.push_back(curve.graph);
        // A series "temp" with the unit "C" is listed as "temp (C)".
        labels.append(curve.unit.isEmpty() ? curve.name : curve.name + QStringLiteral(" (") + curve.unit + u')');
    }
    legend_.show(graphs, labels);
    const Pal pal = Pal::of(this);
    for (const Curve &curve : curves_) {
        // The colours must follow show(), which has just replaced the entries. A curve scrolled
        // out of the legend has no entry and is passed over.
        if (QCPAbstractLegendItem *entry = plot_->legend->itemWithPlottable(curve.graph))
            entry->setTextColor(drawn(curve.graph) ? pal.text : pal.textMuted);
    }
}

bool PlotView::drawn(const SeriesCurve *graph) const
{
    // The series that is the x axis is listed, muted, but draws no curve.
    return graph->visible() && graph->seriesName() != xSeries_;
}

void PlotView::openLegendMenu(int index, QPoint globalPos)
{
    const Curve &curve = curves_[static_cast<std::size_t>(index)];
    // Copied, since popup() returns at once and the remove action runs later, when curves_ may
    // have been rebuilt and the reference is dead.
    const QString name = curve.name;
    legendMenu_->clear();
    legendMenu_->addAction(curve.graph->visible() ? tr("隐藏曲线") : tr("显示曲线"), this,
                           [this, index] { toggleSeries(index); });
    legendMenu_->addAction(tr("移除曲线“%1”").arg(name), this, [this, name] { feed_->removeSeries(name); });
    legendMenu_->popup(globalPos);
}

// The plot owns the curves and clearPlottables() deletes them, so curves_ must be emptied before
// anything reads its pointers. sync() then makes new ones from the store; shownChoice_ is left
// alone, which carries hidden and shown series over.
void PlotView::rebuild()
{
    plot_->clearPlottables();
    curves_.clear();
    hideReadOut();
    sync();
}

void PlotView::addCurve(const QString &name)
{
    auto *graph = new SeriesCurve(plot_->xAxis, plot_->yAxis, feed_->store(), name);
    // A plottable enters the legend by itself when it is created. It is taken out again so that
    // PlotLegend alone decides which entries are there.
    graph->removeFromLegend();
    graph->setKey(keyKind(timeAxis_));
    graph->setAgainst(xSeries_);
    // A choice made in the legend is found by name and wins. Without one, the series is shown only
    // while fewer than shownByDefault curves came before it.
    graph->setVisible(shownChoice_.value(name, curves_.size() < std::size_t(shownByDefault)));
    curves_.push_back({graph, name, {}});
    const ThemeController *theme = ThemeController::of(this);
    // paintCurve() looks the curve up in curves_, hence after the push_back. Without a theme
    // controller the dark colours are used.
    paintCurve(static_cast<int>(curves_.size()) - 1, Pal::of(this), theme ? theme->dark() : true);
}

// Fits both axes to the union of the visible curves' ranges. With nothing to measure, an axis
// keeps the range it has.
void PlotView::fitAxes()
{
    std::optional<QCPRange> keys;
    std::optional<QCPRange> values;
    for (const Curve &curve : curves_) {
        // The series that is the x axis draws no curve of its own.
        if (!curve.graph->visible() || curve.name == xSeries_)
            continue;
        bool found = false;
        const QCPRange span = curve.graph->getKeyRange(found);
        // A curve without points reports no range; counting it would pull the axis towards a value
        // nobody sent.
        if (!found)
            continue;
        widen(keys, span);
        const QCPRange range = curve.graph->getValueRange(found);
        if (found)
            widen(values, range);
    }
    if (keys) {
        // Values against values get the same room as values against time.
        const double margin = xSeries_.isEmpty() ? 0.0 : keys->size() * valueMargin;
        // Keys 0 to 10 of a series as x axis get a margin of 0.5, so -0.5 to 10.5; time and sample
        // axes get none. A single key has no width to show, so 7 becomes 6 to 8.
        plot_->xAxis->setRange(keys->size() > 0 ? QCPRange(keys->lower - margin, keys->upper + margin)
                                                : QCPRange(keys->lower - 1, keys->upper + 1));
    }
    if (values && !fixedY_) {
        // A flat curve gets a span made up from its value: at 50 the span is 5 and the axis runs
        // from 49.75 to 50.25. The floor of 1 covers a curve resting at 0.
        const double span = values->size() > 0 ? values->size() : std::max(1.0, std::abs(values->upper) * 0.1);
        plot_->yAxis->setRange(values->lower - span * valueMargin, values->upper + span * valueMargin);
    }
}

// Fixing keeps the y range as it stands at that moment. The x axis goes on following the data,
// because fitAxes() skips only the y axis.
void PlotView::setFixedRange(bool fixed)
{
    fixedY_ = fixed;
    fixedChip_->setSelected(fixed);
    // Only a fixed range is the user's to move.
    plot_->setInteractions(fixed ? QCP::iRangeDrag | QCP::iRangeZoom : QCP::Interactions());
    // Refitted at once, since otherwise the dragged range would stay until the next points arrive.
    if (!fixed) {
        fitAxes();
        redraw();
    }
}

void PlotView::toggleSeries(int index)
{
    SeriesCurve *graph = curves_[static_cast<std::size_t>(index)].graph;
    graph->setVisible(!graph->visible());
    // Remembered by name rather than index, so that addCurve() finds it again after a rebuild.
    shownChoice_[curves_[static_cast<std::size_t>(index)].name] = graph->visible();
    const Pal pal = Pal::of(this);
    if (QCPAbstractLegendItem *entry = plot_->legend->itemWithPlottable(graph))
        entry->setTextColor(drawn(graph) ? pal.text : pal.textMuted);
    // Hiding a large curve lets the axes close in on the ones that remain.
    fitAxes();
    redraw();
}

// Changes only the axis itself. Curves already made keep their own copy of the old choice until
// rebuild() replaces them.
void PlotView::useAxis(bool time, const QString &xSeries)
{
    timeAxis_ = time;
    xSeries_ = xSeries;
    if (time && xSeries.isEmpty()) {
        // This ticker reads keys as seconds since the epoch, the same unit that readOutAt()
        // multiplies by 1000 to get milliseconds.
        auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
        ticker->setDateTimeFormat(QStringLiteral("HH:mm:ss"));
        ticker->setDateTimeSpec(Qt::LocalTime);
        plot_->xAxis->setTicker(ticker);
    } else {
        plot_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    // Empty for time and sample number, which takes a former series' name off the axis.
    plot_->xAxis->setLabel(xSeries);
}

void PlotView::listAxisChoices()
{
    QStringList names = seriesNames();
    // A chosen series that has not printed yet stays chosen.
    if (!xSeries_.isEmpty() && !names.contains(xSeries_))
        names.prepend(xSeries_);
    QStringList listed;
    // Items 0 and 1 are the fixed choices, time and sample number; the series start at 2.
    for (int i = 2; i < xAxis_->count(); ++i)
        listed.append(xAxis_->itemData(i).toString());
    // Filled again only when the names differ, or on the first call, when even the two fixed items
    // are absent.
    if (xAxis_->count() < 2 || listed != names) {
        // Keeps clear() and addItem() from sending changed, whose handler would write a passing
        // selection into the settings.
        const QSignalBlocker quiet(xAxis_);
        xAxis_->clear();
        xAxis_->addItem(tr("时间"), true);
        xAxis_->addItem(tr("序号"), false);
        for (const QString &name : names)
            xAxis_->addItem(name, name);
    }
    // A bool or a string, to match the data the items were given above.
    xAxis_->setValue(xSeries_.isEmpty() ? QVariant(timeAxis_) : QVariant(xSeries_));
}

void PlotView::applyTheme()
{
    const Pal pal = Pal::of(this);
    const ThemeController *theme = ThemeController::of(this);
    const bool dark = theme ? theme->dark() : true;
    plot_->setBackground(pal.bg);
    plot_->axisRect()->setBackground(pal.bg);
    for (QCPAxis *axis : {plot_->xAxis, plot_->yAxis}) {
        axis->setBasePen(QPen(pal.border));
        axis->setTickPen(QPen(pal.border));
        axis->setSubTickPen(QPen(pal.border));
        axis->setTickLabelColor(pal.textDim);
        axis->setLabelColor(pal.textDim);
        axis->grid()->setPen(QPen(pal.divider, 1, Qt::SolidLine));
        axis->grid()->setZeroLinePen(QPen(pal.border, 1, Qt::SolidLine));
    }
    plot_->legend->setBrush(withAlpha(pal.popup, 0.85));
    plot_->legend->setBorderPen(QPen(pal.border));
    // This recolours the entries already in the legend, muted ones too, so the paintCurve() loop
    // has to come after it to mute them again.
    plot_->legend->setTextColor(pal.text);
    cursor_->setPen(QPen(pal.textMuted, 1, Qt::DashLine));
    readOut_->setColor(pal.text);
    readOut_->setBrush(withAlpha(pal.popup, 0.92));
    readOut_->setPen(QPen(pal.border));
    for (std::size_t i = 0; i < curves_.size(); ++i)
        paintCurve(static_cast<int>(i), pal, dark);
    redraw();
}

// The colour goes by the curve's position, so a curve that moves up in curves_ takes the colour of
// its new place.
void PlotView::paintCurve(int index, const Pal &pal, bool dark)
{
    SeriesCurve *graph = curves_[static_cast<std::size_t>(index)].graph;
    graph->setPen(QPen(seriesColor(pal, dark, index), lineWidth));
    if (QCPAbstractLegendItem *entry = plot_->legend->itemWithPlottable(graph))
        entry->setTextColor(drawn(graph) ? pal.text : pal.textMuted);
}

QString PlotView::readOutAt(QPoint pos)
{
    // Outside the axes, or without curves, the read-out is hidden and the returned text is empty.
    if (!plot_->axisRect()->rect().contains(pos) || curves_.empty()) {
        hideReadOut();
        return {};
    }
    const double key = plot_->xAxis->pixelToCoord(pos.x());
    QStringList lines;
    if (!xSeries_.isEmpty()) {
        // Values against values: where the cursor is.
        lines.append(xSeries_ + QStringLiteral("  ") + QString::number(key, 'g', 6));
        lines.append(QStringLiteral("y  ") + QString::number(plot_->yAxis->pixelToCoord(pos.y()), 'g', 6));
    } else {
        // A time key is in seconds: 1.5 becomes 1500 ms. A sample key falls between whole numbers
        // under the pointer and is rounded to the nearest.
        lines.append(timeAxis_ ? QDateTime::fromMSecsSinceEpoch(std::llround(key * 1000.0))
                                     .toString(QStringLiteral("HH:mm:ss.zzz"))
                               : QStringLiteral("#") + QString::number(std::llround(key)));
    }
    const PlotDecimation::Key kind = keyKind(timeAxis_);
    for (const Curve &curve : curves_) {
        const PlotSeriesStore::Series *series = curve.graph->series();
        // Against a series every curve is skipped, since the x and y lines above already say where
        // the cursor is.
        if (!xSeries_.isEmpty() || !curve.graph->visible() || !series || series->points.empty())
            continue;
        // The point nearest the cursor's key.
        const auto &points = series->points;
        // A binary search for the first point at or after the cursor; it relies on the points
        // being in ascending key order.
        auto nearest = std::lower_bound(points.begin(), points.end(), key, [&](const auto &point, double k) {
            return PlotDecimation::keyOf(point, kind) < k;
        });
        // Steps back past the end or when the point before is closer. With keys 10 and 20, a
        // cursor at 14 is 4 from the first and 6 from the second, so 10 is taken; at 15 the tie
        // stays with 20. The points are not empty here, so there is one to step back to.
        if (nearest == points.end()
            || (nearest != points.begin()
                && key - PlotDecimation::keyOf(*(nearest - 1), kind) < PlotDecimation::keyOf(*nearest, kind) - key))
            --nearest;
        lines.append(curve.name + QStringLiteral("  ") + QString::number(nearest->value, 'g', 10));
    }
    const QString text = lines.join(u'\n');
    readOut_->setText(text);
    readOut_->setVisible(true);
    // Two points with the same key define an endless vertical line; 0 and 1 merely have to differ.
    cursor_->point1->setCoords(key, 0);
    cursor_->point2->setCoords(key, 1);
    cursor_->setVisible(true);
    redraw();
    return text;
}

// Queued repaints wait for the event loop and fall together, so several calls in one handler cost
// a single replot.
void PlotView::redraw()
{
    // A plot without an area has nothing to draw into; it draws when it gets one.
    if (plot_->isVisible() && !plot_->size().isEmpty())
        plot_->replot(QCustomPlot::rpQueuedReplot);
}

void PlotView::hideReadOut()
{
    // Mouse moves outside the axes come here again and again; only the first has something to hide
    // and repaint.
    if (!readOut_->visible())
        return;
    readOut_->setVisible(false);
    cursor_->setVisible(false);
    redraw();
}

QStringList PlotView::seriesNames() const
{
    QStringList names;
    for (const Curve &curve : curves_)
        names.append(curve.name);
    return names;
}

// Reads the newest point in the store, which may be ahead of the last repaint. An unknown name and
// a series without points both give nullopt.
std::optional<double> PlotView::lastDrawnValue(const QString &name) const
{
    for (const Curve &curve : curves_) {
        const PlotSeriesStore::Series *series = curve.graph->series();
        if (curve.name == name && series && !series->points.empty())
            return series->points.back().value;
    }
    return std::nullopt;
}

// Goes by the visible flag alone, so the series used as x axis can count as shown although drawn()
// is false for it.
bool PlotView::isSeriesShown(const QString &name) const
{
    return std::any_of(curves_.begin(), curves_.end(),
                       [&](const Curve &curve) { return curve.name == name && curve.graph->visible(); });
}

QRect PlotView::legendEntry(int index) const
{
    // `index` is not checked and must be below the number of curves. The rectangle is empty while
    // the entry is scrolled out of view.
    return legend_.entryOf(curves_[static_cast<std::size_t>(index)].graph);
}

QRect PlotView::curveArea() const
{
    return plot_->axisRect()->rect();
}

std::pair<double, double> PlotView::valueRange() const
{
    return {plot_->yAxis->range().lower, plot_->yAxis->range().upper};
}

void PlotView::askExport(bool picture)
{
    const QString stamp = state_.clock().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suggested =
        QDir(QDir::homePath()).filePath(QStringLiteral("quorvix-plot-") + stamp + (picture ? QStringLiteral(".png") : QStringLiteral(".csv")));
    QString path = QFileDialog::getSaveFileName(this, picture ? tr("导出波形图") : tr("导出曲线数据"), suggested,
                                                picture ? tr("PNG 图片 (*.png)") : tr("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    const QString ending = picture ? QStringLiteral(".png") : QStringLiteral(".csv");
    // The ending is added only to a name that has none: "wave" becomes "wave.csv", while
    // "wave.txt" is kept as typed.
    if (!path.endsWith(ending, Qt::CaseInsensitive) && QFileInfo(path).suffix().isEmpty())
        path += ending;
    picture ? exportPng(path) : exportCsv(path);
}

void PlotView::exportCsv(const QString &path)
{
    // The store is handed over rather than the curves, so hiding a curve has no bearing on what is
    // passed on. A value in `failure` is the error text; an empty one means success.
    const auto failure = PlotCsv::write(path, feed_->store());
    showSnackBar(this, failure ? tr("导出失败：") + *failure
                               : tr("已导出 %1 条曲线到 %2")
                                     .arg(feed_->store().series().size())
                                     .arg(QDir::toNativeSeparators(path)));
}

void PlotView::exportPng(const QString &path)
{
    // With no size given, the picture takes the plot's current size on screen.
    const bool written = plot_->savePng(path);
    showSnackBar(this, written ? tr("已导出波形图到 %1").arg(QDir::toNativeSeparators(path))
                               : tr("导出失败：无法写入 %1").arg(QDir::toNativeSeparators(path)));
}
