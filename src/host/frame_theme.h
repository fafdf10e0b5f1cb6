#pragma once

class QWidget;

// Gives the window's frame the operating system's dark or light app theme, now
// and whenever it changes. Only Windows draws such a frame.
void followSystemFrameTheme(QWidget &window);
