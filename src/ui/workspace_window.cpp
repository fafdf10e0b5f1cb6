/*
 * Shows one HomePage per session in a stack, with a single session strip that moves to the current
 * page. Sessions are added, removed and selected through the workspace, whose signals lead back to
 * dropPage, syncPages and showCurrent to bring the pages in line. Closing a session or the window
 * first checks for activity that needs an answer from the user.
 */
#include "ui/workspace_window.h"

#include "session/app_state.h"
#include "session/workspace.h"
#include "ui/connection.h"
#include "ui/controls/snack_bar.h"
#include "ui/dialogs/bridge_dialog.h"
#include "ui/dialogs/close_session_dialog.h"
#include "ui/home_page.h"
#include "ui/merged_window.h"
#include "ui/session_strip.h"
#include "ui/theme/theme_controller.h"
#include "ui/top_bar.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QStackedLayout>

// The workspace must already hold a session: the theme is built from session 0, and syncPages ends
// by showing the current one.
WorkspaceWindow::WorkspaceWindow(Workspace &workspace, WindowChannel &window, QWidget *parent)
    : QWidget(parent), workspace_(workspace), window_(window),
      theme_(new ThemeController(workspace.session(0), this)), stack_(new QStackedLayout(this)),
      strip_(new SessionStrip(workspace, this))
{
    setAutoFillBackground(true);
    strip_->hide();
    connect(strip_, &SessionStrip::closeRequested, this, &WorkspaceWindow::requestClose);
    connect(strip_, &SessionStrip::bridgeRequested, this, [this] { (new BridgeDialog(workspace_, this))->present(); });
    connect(strip_, &SessionStrip::mergedRequested, this, &WorkspaceWindow::showMerged);
    connect(&workspace_, &Workspace::sessionRemoving, this, &WorkspaceWindow::dropPage);
    connect(&workspace_, &Workspace::sessionsChanged, this, &WorkspaceWindow::syncPages);
    connect(&workspace_, &Workspace::currentChanged, this, &WorkspaceWindow::showCurrent);

    auto *add = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
    connect(add, &QShortcut::activated, this, &WorkspaceWindow::addSession);
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(next, &QShortcut::activated, &workspace_, [this] { workspace_.stepCurrent(1); });
    // Qt reports Tab with Shift held as Key_Backtab, hence the different key.
    auto *previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    connect(previous, &QShortcut::activated, &workspace_, [this] { workspace_.stepCurrent(-1); });
    syncPages();
}

// Pages are keyed by the session's address, so they stay matched when indices shift. The lookup
// throws for a session without a page, so syncPages has to run before it.
HomePage &WorkspaceWindow::currentPage() const
{
    return *pages_.at(&workspace_.currentSession());
}

HomePage &WorkspaceWindow::page(int index) const
{
    return *pages_.at(&workspace_.session(index));
}

void WorkspaceWindow::addSession()
{
    if (!workspace_.add())
        showSnackBar(&currentPage(), tr("最多 %n 个会话", nullptr, Workspace::maxSessions));
}

void WorkspaceWindow::syncPages()
{
    for (int i = 0; i < workspace_.count(); ++i) {
        AppState &state = workspace_.session(i);
        if (pages_.count(&state))
            continue;
        auto *page = new HomePage(state, window_, this);
        connect(page->topBar(), &TopBar::newSessionRequested, this, &WorkspaceWindow::addSession);
        // The controller's constructor already follows session 0.
        if (i > 0)
            theme_->follow(state);
        pages_[&state] = page;
        stack_->addWidget(page);
    }
    showCurrent();
}

void WorkspaceWindow::dropPage(AppState *state)
{
    const auto found = pages_.find(state);
    if (found == pages_.end())
        return;
    HomePage *page = found->second;
    // Erased before the delete, so no lookup can return a page that is being destroyed.
    pages_.erase(found);
    // The strip may sit in the page that goes.
    if (strip_->parentWidget() == page) {
        // As a child of the page the strip would be deleted with it; back on the window, it is
        // there for showCurrent to hand to another page.
        strip_->hide();
        strip_->setParent(this);
    }
    delete page;
}

void WorkspaceWindow::showCurrent()
{
    HomePage &page = currentPage();
    const bool several = workspace_.count() > 1;
    // With a single session the strip is hidden where it is; it changes parent only when it isn't
    // in the current page yet.
    if (several && strip_->parentWidget() != &page)
        page.setSessionStrip(strip_);
    strip_->setVisible(several);
    stack_->setCurrentWidget(&page);
}

void WorkspaceWindow::requestClose(int index)
{
    // The last session can't be closed from here.
    if (index < 0 || index >= workspace_.count() || workspace_.count() <= 1)
        return;
    AppState &state = workspace_.session(index);
    if (!isConnected(state) && !state.reconnecting() && !page(index).isExporting()) {
        workspace_.remove(index);
        return;
    }
    workspace_.setCurrent(index);
    // Over the window, not the page: the page goes with the session while the
    // dialog is still answering.
    auto *dialog = new CloseSessionDialog(this, workspace_.name(index));
    // The session is held by address because its index can change: asked about at 2, it sits at 1
    // once session 0 is removed.
    connect(dialog, &CloseSessionDialog::closeChosen, this, [this, &state] {
        // The session may have gone or moved while the dialog was up.
        workspace_.remove(workspace_.indexOf(&state));
    });
    dialog->present();
}

MergedWindow *WorkspaceWindow::mergedWindow() const
{
    return merged_;
}

void WorkspaceWindow::showMerged()
{
    // One merged window; asked again, it comes to the front.
    if (!merged_)
        merged_ = new MergedWindow(workspace_, this);
    merged_->show();
    merged_->raise();
    merged_->activateWindow();
}

void WorkspaceWindow::closeEvent(QCloseEvent *event)
{
    // Every page is checked before anything is saved or closed. The first one exporting cancels
    // the close and is brought forward to ask the user.
    for (int i = 0; i < workspace_.count(); ++i) {
        if (page(i).isExporting()) {
            event->ignore();
            workspace_.setCurrent(i);
            page(i).askBeforeClosing();
            return;
        }
    }
    for (int i = 0; i < workspace_.count(); ++i)
        workspace_.session(i).saveIfPending();
    if (merged_)
        merged_->close();
    QWidget::closeEvent(event);
}
