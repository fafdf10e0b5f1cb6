#pragma once

#include "ui/controls/surface.h"

#include <QList>

class AppState;
class IconAction;
class QLineEdit;
class QScrollArea;
class SessionTab;
class Workspace;

// Every session of the window side by side under the title bar: choosing one
// makes it current, its close mark ends it (asking first while its channel is
// open), a double-click renames it, and "+" adds one.
class SessionStrip : public Surface {
    Q_OBJECT
public:
    static constexpr int stripHeight = 32;

    explicit SessionStrip(Workspace &workspace, QWidget *parent = nullptr);

    QList<SessionTab *> tabs() const { return tabs_; }
    IconAction *addAction() const { return add_; }
    IconAction *bridgeAction() const { return bridge_; }
    IconAction *mergedAction() const { return merged_; }
    // Opens the name editor over the tab of session `index`.
    void startRename(int index);
    QLineEdit *nameEditor() const { return editor_; }

Q_SIGNALS:
    // The user asked to end session `index`; the window decides whether to ask.
    void closeRequested(int index);
    void bridgeRequested();
    void mergedRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void revealCurrent();
    void markCurrent();
    void finishRename(bool keep);

    Workspace &workspace_;
    QScrollArea *scroll_;
    QList<SessionTab *> tabs_;
    IconAction *add_;
    IconAction *bridge_;
    IconAction *merged_;
    QLineEdit *editor_ = nullptr;
    int renaming_ = -1;
};
