#pragma once

class QWidget;

// Keeps the wheel from changing `control` (a drop-down, slider or number box)
// unless the control has keyboard focus. Without focus the wheel passes on to
// what lies under the control, usually the scroller it sits in, so scrolling
// past a setting never changes it. The wheel no longer gives the control focus;
// a click or Tab does.
void guardWheel(QWidget *control);
