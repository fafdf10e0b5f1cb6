#pragma once

#include "model/enums.h"

#include <QList>
#include <QString>

// One step of a sequence. Which fields count depends on the kind:
//   send    `text` through the send rules (escapes, line ending, checksum), as hex when `hex`;
//           ${name} and ${name:04X} in it are counters
//   wait    `ms`
//   expect  a received frame that matches `text` (`match`; hex bytes with ?? when `hex`)
//           within `ms`; otherwise `onFail`, going to step `target` for a jump
//   repeat  back to step `target` until this step has been passed `times` times
//           (0: until the run is stopped)
//   setVar  counter `variable` := `value`;  addVar: counter `variable` += `value`
//   note    `text` goes to the log
// Step numbers (`target`) count from 0.
struct SequenceStep {
    StepKind kind = StepKind::send;
    QString text;
    bool hex = false;
    MatchMode match = MatchMode::contains;
    int ms = 1000;
    FailAction onFail = FailAction::stop;
    int target = 0;
    int times = 1;
    QString variable;
    int value = 0;

    friend bool operator==(const SequenceStep &, const SequenceStep &) = default;
};

// A named list of steps, run from the first.
struct Sequence {
    QString name;
    QList<SequenceStep> steps;

    friend bool operator==(const Sequence &, const Sequence &) = default;
};
