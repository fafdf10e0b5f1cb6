#pragma once

#include "ui/dialogs/app_dialog.h"

#include <optional>

class AppState;
class QScrollArea;
class QVBoxLayout;

// The frame of a dialog that keeps one of the session's lists: a header with
// "新增", the entries as tiles (or a note when there are none) and a footer
// with a note and "关闭". The tiles are rebuilt whenever the list changes; an
// entry added at the end is scrolled into view.
class ListDialog : public AppDialog {
    Q_OBJECT
public:
    struct Texts {
        Icon icon;
        QString title;
        QString empty;
        QString note;
    };

    // Opens the form for the entry at `index`, or for a new one.
    virtual void edit(std::optional<int> index) = 0;

protected:
    ListDialog(AppState &state, int maxWidth, const Texts &texts, QWidget *parent);

    // Builds the tiles again from the session; call once the subclass is whole.
    void rebuild();

    virtual int count() const = 0;
    virtual QWidget *tile(int index) = 0;
    // Whether the list differs from what the tiles show.
    virtual bool stale() const = 0;

    AppState &state_;

private:
    QVBoxLayout *tiles_;
    QScrollArea *body_;
    int shownCount_ = -1;
    QPointer<QWidget> added_;
};
