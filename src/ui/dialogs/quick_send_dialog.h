#pragma once

#include "model/records.h"
#include "ui/dialogs/list_dialog.h"

// The quick commands: send one, let one repeat, add, edit and delete them.
class QuickSendDialog : public ListDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 480;
    static constexpr int formWidth = 380;

    QuickSendDialog(AppState &state, QWidget *parent = nullptr);

    // Opens the form for the command at `index`, or for a new one when absent.
    void edit(std::optional<int> index) override;

protected:
    int count() const override;
    QWidget *tile(int index) override;
    bool stale() const override;

private:
    QWidget *cmdTile(int index);

    QList<QuickCommand> shown_;
    QList<bool> shownLoops_;
};

// Opens the quick commands over `parent`'s window.
void showQuickSendDialog(QWidget *parent, AppState &state);
