#pragma once

#include "ui/dialogs/app_dialog.h"

#include <functional>

class ChipButton;

// A small form over a list dialog: a title, a column of fields of fixed width,
// and "取消" / "确定". Only "确定" runs the store step, then the form closes.
class EditForm : public AppDialog {
    Q_OBJECT
public:
    EditForm(const QString &title, int contentWidth, QWidget *parent);

    // The column the fields go into.
    QVBoxLayout *fields() const { return fields_; }
    void onConfirm(std::function<void()> store) { store_ = std::move(store); }
    // "确定" does nothing while `acceptable` says no; the form shows why itself.
    void confirmOnlyIf(std::function<bool()> acceptable) { acceptable_ = std::move(acceptable); }
    // A small chip showing `*flag`; a tap flips it, then calls `changed`.
    ChipButton *flagChip(const QString &label, bool *flag, std::function<void()> changed = {});

private:
    QVBoxLayout *fields_;
    std::function<void()> store_;
    std::function<bool()> acceptable_;
};
