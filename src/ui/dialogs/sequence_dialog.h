#pragma once

#include "model/sequence.h"
#include "ui/dialogs/app_dialog.h"

class AppButton;
class AppInput;
class AppState;
class ChipButton;
class FieldRow;
class MiniDropdown;
class NumBox;
class QListWidget;
class ToneLabel;

// The sequences: pick one, name it, add, move and delete its steps, edit the
// selected step's fields, and run it on the open channel. Every edit is
// stored at once, as the other list dialogs do.
class SequenceDialog : public AppDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 720;

    explicit SequenceDialog(AppState &state, QWidget *parent = nullptr);

    QListWidget *stepList() const { return steps_; }
    // One line saying what a step does, as the list shows it.
    static QString describe(const SequenceStep &step);

private:
    Sequence *current();
    void refresh();
    void showSequences();
    void showSteps();
    void showStep();
    void editStep(const std::function<void(SequenceStep &)> &change);
    void selectSequence(int index);
    void addSequence();
    void removeSequence();
    void addStep();
    void moveStep(int by);
    void removeStep();
    void run();
    QWidget *stepFields();

    AppState &state_;
    int sequenceIndex_ = -1;
    int stepIndex_ = -1;
    // What the fields show, so that a refresh does not overwrite typing.
    int shownSequence_ = -2;
    std::pair<int, int> shownStep_{-2, -2};
    MiniDropdown *sequences_;
    AppInput *name_;
    QListWidget *steps_;
    MiniDropdown *kind_;
    AppInput *text_;
    ChipButton *hex_;
    MiniDropdown *match_;
    NumBox *ms_;
    MiniDropdown *onFail_;
    NumBox *target_;
    NumBox *times_;
    AppInput *variable_;
    NumBox *value_;
    ToneLabel *problem_;
    FieldRow *textRow_;
    FieldRow *matchRow_;
    FieldRow *msRow_;
    FieldRow *onFailRow_;
    FieldRow *targetRow_;
    FieldRow *timesRow_;
    FieldRow *variableRow_;
    FieldRow *valueRow_;
    QWidget *fields_;
    AppButton *run_;
    QList<QWidget *> needsSequence_;
};

// Opens the sequences over `parent`'s window.
void showSequenceDialog(QWidget *parent, AppState &state);
