#include "ui/receive/receive_panel.h"

#include "session/app_state.h"
#include "session/log_export.h"
#include "ui/controls/snack_bar.h"
#include "ui/receive/config_bar.h"
#include "ui/receive/footer.h"
#include "ui/receive/log_view.h"
#include "ui/plot/plot_view.h"
#include "ui/receive/paused_badge.h"
#include "ui/refresh_gate.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSplitter>
#include <QVBoxLayout>

ReceivePanel::ReceivePanel(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), configBar_(new ConfigBar(state)), logView_(new LogView(state)),
      footer_(new Footer(state)), badge_(new PausedBadge(logView_)), plotView_(new PlotView(state))
{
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
    column->addWidget(footer_);

    connect(footer_, &Footer::exportRequested, this, &ReceivePanel::askExport);
    new RefreshGate(state, this, [this] { refresh(); });
    refresh();
}

void ReceivePanel::refresh()
{
    configBar_->refresh();
    logView_->refresh();
    footer_->refresh();
    plotView_->setVisible(state_.plotShown);
    logView_->setVisible(!state_.plotShown || state_.plotBeside);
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
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出接收区"), suggested,
                                                QStringLiteral("文本 (*.txt);;") + csvFilter, &filter);
    if (path.isEmpty())
        return;
    // A name typed without an ending takes the one of the chosen kind.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter == csvFilter ? QStringLiteral(".csv") : QStringLiteral(".txt");
    exportTo(path);
}

void ReceivePanel::exportTo(const QString &path)
{
    const LogExport::Format format =
        path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? LogExport::Format::csv : LogExport::Format::text;
    const auto failure = LogExport::write(path, state_.logs, format, {state_.hexView, state_.mixedView});
    showSnackBar(this, failure ? QStringLiteral("导出失败：") + *failure
                               : QStringLiteral("已导出 ") + QString::number(state_.logs.size())
                                     + QStringLiteral(" 行到 ") + QDir::toNativeSeparators(path));
}
