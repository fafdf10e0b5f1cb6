#pragma once

#include <QRect>
#include <QSize>

class QScreen;

// Where the window opens: centred in a screen's available area (inside the
// panels and docks), at `preferred` size or as much of it as fits.
QRect placeWindow(const QRect &available, const QSize &preferred);

// The screen under the mouse pointer, else the primary one.
QScreen *screenUnderPointer();
