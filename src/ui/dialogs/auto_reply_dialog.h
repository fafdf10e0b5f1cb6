#pragma once

#include "model/records.h"
#include "ui/dialogs/list_dialog.h"

// The auto-reply rules: switch them on and off, add, edit and delete them.
class AutoReplyDialog : public ListDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 520;
    static constexpr int formWidth = 400;
    static constexpr int maxReplyDelayMs = 60000;

    AutoReplyDialog(AppState &state, QWidget *parent = nullptr);

    // Opens the form for the rule at `index`, or for a new one when absent.
    void edit(std::optional<int> index) override;

protected:
    int count() const override;
    QWidget *tile(int index) override;
    bool stale() const override;

private:
    QWidget *ruleTile(int index);
    QList<qint64> hitsNow() const;

    QList<AutoReplyRule> shown_;
    QList<qint64> shownHits_;
};

// Opens the auto-reply rules over `parent`'s window.
void showAutoReplyDialog(QWidget *parent, AppState &state);
