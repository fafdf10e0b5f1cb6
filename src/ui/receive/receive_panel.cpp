#include "ui/receive/receive_panel.h"

#include "session/app_state.h"
#include "session/log_export.h"
#include "model/errors.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/snack_bar.h"
#include "ui/receive/config_bar.h"
#include "ui/receive/exchange_strip.h"
#include "ui/receive/footer.h"
#include "ui/receive/log_view.h"
#include "ui/plot/plot_view.h"
#include "ui/receive/paused_badge.h"
#include "ui/refresh_gate.h"
#include "ui/send/file_progress_bar.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
constexpr int exportRowHeight = 24;
constexpr int exportRowInset = 8;
} // namespace

ReceivePanel::ReceivePanel(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), configBar_(new ConfigBar(state)), logView_(new LogView(state)),
      footer_(new Footer(state)), exchangeStrip_(new ExchangeStrip(state)), badge_(new PausedBadge(logView_)), exportRow_(new QWidget),
      exportProgress_(new FileProgressBar), plotView_(new PlotView(state))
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
    auto *views = new QSplitter(Qt::Horizontal);
    views->setChildrenCollapsible(false);
    views->setHandleWidth(1);
    views->addWidget(logView_);
    views->addWidget(plotView_);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(configBar_);
    column->addWidget(views, 1);
    column->addWidget(exportRow_);
    column->addWidget(exchangeStrip_);
    column->addWidget(footer_);

    connect(&exportWatch_, &QFutureWatcher<void>::progressValueChanged, this,
            [this](int done) { exportProgress_->setProgress(done, exportWatch_.progressMaximum()); });
    connect(&exportWatch_, &QFutureWatcher<void>::finished, this, &ReceivePanel::onExportFinished);

    connect(footer_, &Footer::exportRequested, this, &ReceivePanel::askExport);
    new RefreshGate(state, this, [this] { refresh(); });
    refresh();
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
    logView_->setVisible(!state_.settings.receive.plotShown || state_.settings.receive.plotBeside);
    badge_->setVisible(state_.paused);
    placeBadge();
}

void ReceivePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBadge();
}

void ReceivePanel::placeBadge()
{
    const QWidget *area = logView_->viewport();
    badge_->move(area->geometry().right() + 1 - badgeRight - badge_->width(), area->y() + badgeTop);
    badge_->raise();
}

void ReceivePanel::askExport()
{
    const QString suggested = QDir(QDir::homePath())
                                  .filePath(QStringLiteral("quorvix-log-")
                                            + state_.clock().toString(QStringLiteral("yyyyMMdd-HHmmss"))
                                            + QStringLiteral(".txt"));
    const QString csvFilter = QStringLiteral("CSV (*.csv)");
    QString filter;
    QString path = QFileDialog::getSaveFileName(this, tr("导出接收区"), suggested,
                                                tr("文本 (*.txt);;") + csvFilter, &filter);
    if (path.isEmpty())
        return;
    // A name typed without an ending takes the one of the chosen kind.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter == csvFilter ? QStringLiteral(".csv") : QStringLiteral(".txt");
    exportTo(path);
}

void ReceivePanel::exportTo(const QString &path)
{
    if (isExporting()) {
        showSnackBar(this, tr("上一次导出尚未完成"));
        return;
    }
    const LogExport::Format format =
        path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? LogExport::Format::csv : LogExport::Format::text;
    // The copy shares the lines' bytes; the log goes on changing meanwhile.
    const qsizetype lines = static_cast<qsizetype>(state_.logs.size());
    exportPath_ = path;
    exportLines_ = lines;
    exportProgress_->setProgress(0, lines);
    exportRow_->show();
    exportWatch_.setFuture(LogExport::start(path, state_.logs, format, LogText::BodyFormat::of(state_.settings.receive)));
}

void ReceivePanel::onExportFinished()
{
    exportRow_->hide();
    QFuture<void> done = exportWatch_.future();
    const QString path = QDir::toNativeSeparators(exportPath_);
    QString text = tr("已导出 ") + QString::number(exportLines_) + tr(" 行到 ") + path;
    try {
        done.waitForFinished();
        if (done.isCanceled())
            text = tr("已取消导出，") + path + tr(" 未改动");
    } catch (...) {
        text = tr("导出失败：") + errorText(std::current_exception());
    }
    showSnackBar(this, text);
}
