/*
 * Stacks the receive options, the log with its plot, a progress row for exports, the exchange
 * strip and the footer in one column, and keeps them in step with the session. refresh() runs at
 * the end of construction and is handed to a RefreshGate; it updates the parts and then their
 * arrangement, which a resize works out again. Exports run beside this: exportTo() hands a future
 * to exportWatch_, whose signals drive the progress bar and end in onExportFinished().
 */
#include "ui/receive/receive_panel.h"

#include "session/app_state.h"
#include "session/log_export.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/snack_bar.h"
#include "ui/receive/config_bar.h"
#include "ui/receive/exchange_strip.h"
#include "ui/receive/export_steps.h"
#include "ui/receive/footer.h"
#include "ui/receive/log_view.h"
#include "ui/plot/plot_view.h"
#include "ui/receive/paused_badge.h"
#include "ui/refresh_gate.h"
#include "ui/send/file_progress_bar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
constexpr int exportRowHeight = 24;
constexpr int exportRowInset = 8;
} // namespace

// The badge is a child of logView_, so logView_ has to stay declared before badge_: members are
// initialised in the order of their declaration.
ReceivePanel::ReceivePanel(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), configBar_(new ConfigBar(state)), logView_(new LogView(state)),
      footer_(new Footer(state)), exchangeStrip_(new ExchangeStrip(state)), badge_(new PausedBadge(logView_)),
      exportRow_(new QWidget), exportProgress_(new FileProgressBar), plotView_(new PlotView(state)),
      views_(new QSplitter(Qt::Horizontal))
{
    exportRow_->setObjectName(QStringLiteral("exportRow"));
    exportProgress_->setObjectName(QStringLiteral("exportProgress"));
    exportProgress_->setFixedHeight(exportRowHeight);
    auto *cancel = new IconAction(Icon::close, tr("取消导出"));
    cancel->setObjectName(QStringLiteral("cancelExport"));
    cancel->setFixedSize(exportRowHeight, exportRowHeight);
    connect(cancel, &QAbstractButton::clicked, this, &ReceivePanel::cancelExport);
    auto *row = new QHBoxLayout(exportRow_);
    row->setContentsMargins(exportRowInset, exportRowInset / 2, exportRowInset, exportRowInset / 2);
    row->setSpacing(4);
    row->addWidget(exportProgress_, 1);
    row->addWidget(cancel);
    exportRow_->hide();

    // The plot sits beside the log or takes its place.
    views_->setChildrenCollapsible(false);
    views_->setHandleWidth(1);
    views_->addWidget(logView_);
    views_->addWidget(plotView_);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(configBar_);
    // The views alone have a stretch factor, so they take the height the other rows leave over.
    column->addWidget(views_, 1);
    column->addWidget(exportRow_);
    column->addWidget(exchangeStrip_);
    column->addWidget(footer_);

    // Both signals are connected here, before exportTo() can set a future, so no progress or end
    // is missed.
    connect(&exportWatch_, &QFutureWatcher<void>::progressValueChanged, this,
            [this](int done) { exportProgress_->setProgress(done, exportWatch_.progressMaximum()); });
    connect(&exportWatch_, &QFutureWatcher<void>::finished, this, &ReceivePanel::onExportFinished);

    connect(footer_, &Footer::exportRequested, this, &ReceivePanel::askExport);
    new RefreshGate(state, this, [this] { refresh(); });
    refresh();
}

ReceivePanel::~ReceivePanel()
{
    if (!isExporting())
        return;
    // Disconnected first, so that the end of the cancelled export does not call onExportFinished()
    // on a panel being destroyed.
    exportWatch_.disconnect(this);
    exportWatch_.cancel();
    try {
        // Cancelling is just a request, so the wait is still needed. It rethrows an exception from
        // the export, which would end the program if it left a destructor.
        exportWatch_.waitForFinished();
    } catch (...) {
        // A failure of an export nobody is left to tell about.
    }
}

void ReceivePanel::refresh()
{
    configBar_->refresh();
    logView_->refresh();
    footer_->refresh();
    exchangeStrip_->setVisible(state_.timesExchanges());
    if (state_.timesExchanges())
        exchangeStrip_->refresh();
    plotView_->setVisible(state_.settings.receive.plotShown);
    // The log gives way only to a plot that is shown and not set beside it.
    logView_->setVisible(!state_.settings.receive.plotShown || state_.settings.receive.plotBeside);
    // Has to follow the two setVisible() calls above, as it asks whether the log is hidden when it
    // picks the area for notices.
    arrangeViews();
    badge_->setVisible(state_.paused);
    // The badge sits in a band of its own over the lines, so it hides none of
    // them however narrow the column.
    logView_->setTopBand(state_.paused ? badgeTop + badge_->height() + badgeTop / 2 : 0);
    placeBadge();
}

void ReceivePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeViews();
    placeBadge();
}

void ReceivePanel::arrangeViews()
{
    const bool beside = state_.settings.receive.plotShown && state_.settings.receive.plotBeside;
    const int readable = LogView::readableWidth();
    // Where a readable log and the plot do not fit side by side, the plot goes below the log.
    const int besideWidth = readable + views_->handleWidth() + plotView_->minimumSizeHint().width();
    // With a readable width of 300, a handle of 1 and a plot minimum of 200, a panel 501 wide
    // splits side by side and one of 500 stacks them.
    const Qt::Orientation orientation = width() >= besideWidth ? Qt::Horizontal : Qt::Vertical;
    // Sizes are reset only when the direction changes, so a split the user has dragged survives
    // the other refreshes and resizes.
    if (views_->orientation() != orientation) {
        views_->setOrientation(orientation);
        // Half each, whichever way they are split.
        views_->setSizes({1, 1});
    }
    // Notices cover the oldest lines in view (below the paused badge), or the
    // top of the plot when it shows alone, rather than the send options.
    QWidget *notices = logView_->isHidden() ? static_cast<QWidget *>(plotView_) : logView_->viewport();
    // The area not chosen loses the name, so at most one of the two carries it at a time.
    for (QWidget *area : {static_cast<QWidget *>(plotView_), logView_->viewport()})
        area->setObjectName(area == notices ? SnackBar::noticeAreaName.toString() : QString());

    // Only a log that shares its width with the plot gets a minimum width and drops its source
    // prefixes; stacked or alone, it has the full width.
    const bool narrowColumn = beside && orientation == Qt::Horizontal;
    logView_->setMinimumWidth(narrowColumn ? readable : 0);
    logView_->setShowsSource(!narrowColumn);
}

void ReceivePanel::placeBadge()
{
    const QWidget *area = logView_->viewport();
    // The viewport's geometry is in logView_'s coordinates, which the badge shares as its child.
    // QRect::right() is the last pixel inside, hence the + 1: a viewport 600 wide from 0 puts a
    // badge of 90 at 600 - 12 - 90 = 498.
    badge_->move(area->geometry().right() + 1 - badgeRight - badge_->width(), badgeTop);
    badge_->raise();
}

void ReceivePanel::askExport()
{
    const QString path = ExportSteps::askPath(this, tr("导出接收区"), QStringLiteral("quorvix-log-"), state_.clock());
    if (!path.isEmpty())
        exportTo(path);
}

void ReceivePanel::exportTo(const QString &path)
{
    // One export at a time: the watcher, path and line count hold the state of a single one.
    if (isExporting()) {
        showSnackBar(this, tr("上一次导出尚未完成"));
        return;
    }
    const LogExport::Format format = ExportSteps::formatOf(path);
    // The copy shares the lines' bytes; the log goes on changing meanwhile.
    const qsizetype lines = static_cast<qsizetype>(state_.logs.size());
    // Kept for the closing message, which is built after the log may have grown or been trimmed.
    exportPath_ = path;
    exportLines_ = lines;
    exportProgress_->setProgress(0, lines);
    exportRow_->show();
    exportWatch_.setFuture(LogExport::start(path, state_.logs, format, LogText::BodyFormat::of(state_.settings.receive)));
}

void ReceivePanel::onExportFinished()
{
    // Reached after a cancelled or failed export too, so the row is hidden whatever the outcome.
    exportRow_->hide();
    showSnackBar(this, ExportSteps::outcome(exportWatch_.future(), exportPath_, exportLines_));
    // Emitted last, so listeners find the row hidden and the message already shown.
    Q_EMIT exportEnded();
}
