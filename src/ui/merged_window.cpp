/*
 * Shows the rows of the picked sessions as one log in a top-level window. The chips edit picked_,
 * and follow() hands the picked sessions to the MergedLog, then updates the row count and the view
 * from it. rebuildChips() runs at construction and on every sessionsChanged, and ends in follow(),
 * so the log is set again after a change to either the sessions or the picks. An export works on a
 * snapshot of the log, one at a time, and reports through exportWatch_.
 */
#include "ui/merged_window.h"

#include "session/app_state.h"
#include "session/log_export.h"
#include "session/merged_log.h"
#include "session/workspace.h"
#include "ui/controls/app_button.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/surface.h"
#include "ui/controls/tone_label.h"
#include "ui/receive/export_steps.h"
#include "ui/receive/merged_view.h"
#include "ui/theme/text_styles.h"
#include "ui/theme/theme_controller.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The workspace must hold at least one session, since the theme starts from session 0. log_ has to
// be declared before view_, whose initialiser dereferences it.
MergedWindow::MergedWindow(Workspace &workspace, QWidget *parent)
    : QWidget(parent, Qt::Window), workspace_(workspace), theme_(new ThemeController(workspace.session(0), this)),
      log_(new MergedLog(
          [&workspace](const AppState &state) {
              // A session on its way out of the window has no name there any more.
              const int index = workspace.indexOf(&state);
              return index < 0 ? QString() : workspace.name(index);
          },
          this)),
      view_(new MergedView(*log_, [this](int session) {
          // A session no longer in the workspace has a negative index, which max() turns into 0.
          return std::max(0, workspace_.indexOf(log_->sessions().value(session)));
      })),
      chipRow_(new QHBoxLayout), text_(new ChipButton(tr("文本"))), hex_(new ChipButton(QStringLiteral("HEX"))),
      mixed_(new ChipButton(tr("混合"))), count_(new ToneLabel({}, &Pal::textDim, uiFont(11)))
{
    setObjectName(QStringLiteral("mergedWindow"));
    setWindowTitle(tr("合并视图 - Quorvix"));
    // Closing the window deletes it, so a pointer kept elsewhere is dead from then on.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    // Session 0 went to the ThemeController's constructor; marking it here keeps rebuildChips()
    // from following it a second time.
    themed_ << &workspace.session(0);

    auto *bar = new Surface(&Pal::bar, Qt::BottomEdge);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);
    row->addWidget(new ToneLabel(tr("会话"), &Pal::textDim, uiFont(11)));
    chipRow_->setSpacing(4);
    row->addLayout(chipRow_);
    row->addStretch(1);
    for (ChipButton *chip : {text_, hex_, mixed_})
        row->addWidget(chip);
    auto *save = new AppButton(AppButton::Look::outlined, tr("导出"), Icon::save);
    save->setObjectName(QStringLiteral("mergedExport"));
    row->addSpacing(8);
    row->addWidget(save);

    auto *footer = new Surface(&Pal::bar, Qt::TopEdge);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 3, 12, 3);
    footerRow->addWidget(count_);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(view_, 1);
    column->addWidget(footer);

    connect(text_, &QAbstractButton::clicked, this, [this] { setView(false, false); });
    connect(hex_, &QAbstractButton::clicked, this, [this] { setView(true, false); });
    connect(mixed_, &QAbstractButton::clicked, this, [this] { setView(false, true); });
    connect(save, &QAbstractButton::clicked, this, &MergedWindow::askExport);
    // Connected before any setFuture(), so that even an export that ends at once is reported.
    connect(&exportWatch_, &QFutureWatcher<void>::finished, this, &MergedWindow::onExportFinished);
    connect(&workspace_, &Workspace::sessionsChanged, this, &MergedWindow::rebuildChips);
    connect(log_, &MergedLog::changed, this, &MergedWindow::showCount);

    // Every session to begin with: leaving one out is one press away.
    for (int i = 0; i < workspace_.count(); ++i)
        picked_ << &workspace_.session(i);
    setView(false, false);
    // Needs picked_ filled, as the chips take their selection from it.
    rebuildChips();
    resize(1100, 700);
}

MergedWindow::~MergedWindow()
{
    // An export still under way ends on its own thread; nobody waits for its verdict.
    exportWatch_.disconnect(this);
}

void MergedWindow::rebuildChips()
{
    // The chips are deleted on the spot, which must not happen inside a chip's own click; the
    // click handler below calls follow() instead of this method. Deleted widgets leave the layout
    // by themselves.
    qDeleteAll(chips_);
    chips_.clear();
    for (int i = 0; i < workspace_.count(); ++i) {
        AppState *state = &workspace_.session(i);
        // The theme is the window's, whichever session switches it.
        if (!themed_.contains(state)) {
            theme_->follow(*state);
            themed_ << state;
        }
        auto *chip = new ChipButton(workspace_.name(i));
        // Read back from picked_, so the picks outlast the rebuild; a session not in the set
        // starts unselected.
        chip->setSelected(picked_.contains(state));
        connect(chip, &QAbstractButton::clicked, this, [this, chip, state] {
            // remove() tells whether the session was in the set: a picked one is taken out and its
            // chip cleared, any other gets its chip selected and is added below.
            chip->setSelected(!picked_.remove(state));
            if (chip->isSelected())
                picked_ << state;
            follow();
        });
        chipRow_->addWidget(chip);
        chips_ << chip;
    }
    follow();
}

void MergedWindow::follow()
{
    // In the window's order, whatever order they were picked in.
    QList<AppState *> sessions;
    // Going by the workspace also passes over picked pointers whose session has left; they are
    // compared here, never dereferenced.
    for (int i = 0; i < workspace_.count(); ++i) {
        if (picked_.contains(&workspace_.session(i)))
            sessions << &workspace_.session(i);
    }
    log_->setSessions(sessions);
    showCount();
    view_->refresh();
}

void MergedWindow::showCount()
{
    count_->setText(tr("%n 行", nullptr, static_cast<int>(log_->size())));
}

// Both flags false means text. No caller sets both, which would select two chips at once.
void MergedWindow::setView(bool hex, bool mixed)
{
    text_->setSelected(!hex && !mixed);
    hex_->setSelected(hex);
    mixed_->setSelected(mixed);
    view_->setFormat(hex, mixed);
}

void MergedWindow::askExport()
{
    const QString path = ExportSteps::askPath(this, tr("导出合并视图"), QStringLiteral("quorvix-merged-"),
                                              QDateTime::currentDateTime());
    if (!path.isEmpty())
        exportTo(path);
}

void MergedWindow::exportTo(const QString &path)
{
    // exportPath_, exportRows_ and the watcher describe a single export, so a second one is
    // refused while the first runs.
    if (isExporting()) {
        showSnackBar(this, tr("上一次导出尚未完成"));
        return;
    }
    const LogExport::Format format = ExportSteps::formatOf(path);
    std::deque<LogExport::SessionLine> rows = log_->snapshot();
    // Counted before std::move() gives the rows away below; the closing message needs the number.
    exportRows_ = static_cast<qsizetype>(rows.size());
    exportPath_ = path;
    exportWatch_.setFuture(LogExport::start(path, std::move(rows), format));
}

void MergedWindow::onExportFinished()
{
    // exportEnded follows failure as well as success.
    showSnackBar(this, ExportSteps::outcome(exportWatch_.future(), exportPath_, exportRows_));
    Q_EMIT exportEnded();
}
