#include "ui/session_strip.h"

#include "session/app_state.h"
#include "session/workspace.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/shortcut_text.h"
#include "ui/controls/side_scroll.h"
#include "ui/session_tab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int tabSpacing = 4;

// Escape leaves the name as it was; the editor closes either way.
class NameEditor : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void(bool)> done;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            done(false);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        done(true);
    }
};

} // namespace

SessionStrip::SessionStrip(Workspace &workspace, QWidget *parent)
    : Surface(&Pal::bar, Qt::BottomEdge, parent), workspace_(workspace), scroll_(sideScroll(new QWidget)),
      add_(new IconAction(Icon::add, withShortcut(tr("新建会话"), QKeySequence(Qt::CTRL | Qt::Key_T)))),
      bridge_(new IconAction(Icon::link, tr("桥接会话"))), merged_(new IconAction(Icon::callMerge, tr("合并视图")))
{
    setObjectName(QStringLiteral("sessionStrip"));
    setFixedHeight(stripHeight);
    auto *tabRow = new QHBoxLayout(scroll_->widget());
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(tabSpacing);
    tabRow->addStretch(1);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 1);
    row->setSpacing(4);
    row->addWidget(scroll_, 1);
    row->addWidget(add_);
    row->addSpacing(6);
    row->addWidget(bridge_);
    row->addWidget(merged_);

    connect(add_, &QAbstractButton::clicked, &workspace_, [this] { workspace_.add(); });
    connect(bridge_, &QAbstractButton::clicked, this, &SessionStrip::bridgeRequested);
    connect(merged_, &QAbstractButton::clicked, this, &SessionStrip::mergedRequested);
    connect(&workspace_, &Workspace::sessionsChanged, this, &SessionStrip::rebuild);
    connect(&workspace_, &Workspace::currentChanged, this, &SessionStrip::markCurrent);
    rebuild();
}

void SessionStrip::rebuild()
{
    finishRename(false);
    auto *tabRow = static_cast<QHBoxLayout *>(scroll_->widget()->layout());
    // Tabs are kept by session, so a rename or a new session does not rebuild the others.
    QList<SessionTab *> kept;
    for (int i = 0; i < workspace_.count(); ++i) {
        AppState *state = &workspace_.session(i);
        auto found = std::find_if(tabs_.begin(), tabs_.end(), [state](SessionTab *tab) { return &tab->state() == state; });
        SessionTab *tab = found != tabs_.end() ? *found : nullptr;
        if (!tab) {
            tab = new SessionTab(*state, [this, state] {
                const int index = workspace_.indexOf(state);
                return index < 0 ? QString() : workspace_.name(index);
            });
            connect(tab, &QAbstractButton::clicked, this, [this, state] { workspace_.setCurrent(workspace_.indexOf(state)); });
            connect(tab, &SessionTab::closeRequested, this,
                    [this, state] { Q_EMIT closeRequested(workspace_.indexOf(state)); });
            connect(tab, &SessionTab::renameRequested, this, [this, state] { startRename(workspace_.indexOf(state)); });
        }
        tabRow->insertWidget(i, tab);
        kept << tab;
    }
    for (SessionTab *tab : std::as_const(tabs_)) {
        if (!kept.contains(tab))
            delete tab;
    }
    tabs_ = kept;
    for (SessionTab *tab : std::as_const(tabs_)) {
        tab->setClosable(tabs_.size() > 1);
        tab->refresh();
    }
    add_->setEnabled(workspace_.count() < Workspace::maxSessions);
    add_->setToolTip(workspace_.count() < Workspace::maxSessions
                         ? withShortcut(tr("新建会话"), QKeySequence(Qt::CTRL | Qt::Key_T))
                         : tr("最多 %n 个会话", nullptr, Workspace::maxSessions));
    markCurrent();
}

void SessionStrip::markCurrent()
{
    for (int i = 0; i < tabs_.size(); ++i)
        tabs_[i]->setCurrent(i == workspace_.current());
    revealCurrent();
}

void SessionStrip::revealCurrent()
{
    // Once the row has been laid out at its new width, not before.
    QTimer::singleShot(0, this, [this] {
        if (workspace_.current() < tabs_.size())
            scroll_->ensureWidgetVisible(tabs_[workspace_.current()], 0, 0);
    });
}

void SessionStrip::resizeEvent(QResizeEvent *event)
{
    Surface::resizeEvent(event);
    revealCurrent();
}

void SessionStrip::startRename(int index)
{
    if (index < 0 || index >= tabs_.size())
        return;
    finishRename(false);
    renaming_ = index;
    SessionTab *tab = tabs_[index];
    auto *editor = new NameEditor(workspace_.name(index), tab->parentWidget());
    editor->done = [this](bool keep) { finishRename(keep); };
    editor->setObjectName(QStringLiteral("sessionNameEditor"));
    editor->setGeometry(tab->geometry());
    editor->selectAll();
    connect(editor, &QLineEdit::returnPressed, this, [this] { finishRename(true); });
    editor_ = editor;
    editor->show();
    editor->setFocus();
}

void SessionStrip::finishRename(bool keep)
{
    if (!editor_)
        return;
    QLineEdit *editor = std::exchange(editor_, nullptr);
    const int index = std::exchange(renaming_, -1);
    editor->hide();
    editor->deleteLater();
    if (keep && index < workspace_.count())
        workspace_.rename(index, editor->text());
}
