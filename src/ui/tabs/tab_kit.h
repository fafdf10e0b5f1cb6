#pragma once

#include "ui/theme/pal.h"

#include <QString>

class AppInput;
class AppState;
class KeyVal;
class MiniSwitch;
class NumBox;
class Panel;
class QVBoxLayout;
class QWidget;

// Building blocks the channel tabs share.
namespace TabKit {

constexpr int labelWidth = 60;
constexpr int numBoxWidth = 92;
constexpr int panelPadding = 10;
constexpr int rowSpacing = 8;

// A tab's column of sections, top to bottom, with nothing around it.
QVBoxLayout *tabColumn(QWidget *tab);

// A boxed panel whose rows are `rowSpacing` apart.
Panel *rowsPanel();

// `field` at its own width, then a muted note (11, `textMuted`) and a flexible gap.
QWidget *withNote(QWidget *field, const QString &note);

// A number box `width` wide.
NumBox *numBox(int value, int minimum, int maximum, int width = numBoxWidth);

// A text taking the row and a switch at its right, `height` high.
QWidget *switchLine(const QString &text, double textSize, PalRole tone, MiniSwitch *control, int height);

// Each edit of the control writes the session's field and marks the settings changed.
void store(AppInput *input, AppState &state, QString *field);
void store(NumBox *box, AppState &state, int *field);
void store(MiniSwitch *control, AppState &state, bool *field);

// The row of `rows` whose key is `key`, or none.
KeyVal *rowWithKey(const QList<KeyVal *> &rows, const QString &key);

} // namespace TabKit
