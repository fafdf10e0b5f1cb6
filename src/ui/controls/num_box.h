#pragma once

#include "ui/controls/field_box.h"

#include <QTimer>

class ToneLabel;

// Integer entry. Only digits can be typed or pasted, and typing never changes
// the text under the cursor: the number is committed on Enter, on leaving the
// field (by click, Tab or shortcut), or after a short pause in typing. Enter and leaving clamp the number to
// [minimum, maximum]; a pause commits only a number already in range, so a
// value still being typed (the 9 of 9600) is left alone. A commit that changes
// the value reports it, and the box then shows the committed value. The text
// follows the value the parent sets, except while it already reads that value.
class NumBox : public FieldBox {
    Q_OBJECT
public:
    static constexpr int pauseMs = 800;

    NumBox(int value, int minimum, int maximum, QWidget *parent = nullptr);

    void setValue(int value);
    // Bounds for the next commit; the value shown stays until then.
    void setRange(int minimum, int maximum)
    {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    int value() const { return value_; }
    void setSuffix(const QString &suffix);
    // Commits what is typed as Enter would, for a form confirmed while the
    // box still has the focus.
    void finishEdit() { commit(Commit::clamped); }

Q_SIGNALS:
    void changed(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Commit { clamped, inRangeOnly };
    void commit(Commit how);
    void showValue();

    int value_;
    int minimum_;
    int maximum_;
    QTimer pause_;
    ToneLabel *suffix_ = nullptr;
};
