#pragma once

#include <QWidget>

class AppState;
class IconAction;
class RefreshGate;
class ToneLabel;

// The sequence running now: its name, the step it is at, its passes and
// failures, and a stop button; hidden while none runs.
class SequenceStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int lineHeight = 18;

    explicit SequenceStrip(AppState &state, QWidget *parent = nullptr);

    IconAction *stopButton() const { return stop_; }
    // The texts shown: name, step, tally.
    QStringList texts() const;

private:
    void refresh();

    AppState &state_;
    ToneLabel *name_;
    ToneLabel *step_;
    ToneLabel *tally_;
    IconAction *stop_;
    RefreshGate *gate_;
};
