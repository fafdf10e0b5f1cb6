#pragma once

#include <QFont>
#include <QString>

// The application's family at a size in logical pixels (fractional sizes such
// as 12.5 included).
QFont uiFont(double pixelSize, QFont::Weight weight = QFont::Normal, double letterSpacing = 0.0);

// The application's font: a sans-serif face that covers Chinese and Latin text
// in one even weight, or the system's default font when it is not installed.
QFont appFont();

// The monospace family that also covers Chinese, or the system's fixed font
// when it is not installed.
QString monoFamily();

// A font together with the line height its rows are laid out with.
struct TextStyle {
    QFont font;
    double lineHeight = 1.0; // multiple of the font size

    double rowHeight() const;
    TextStyle sized(double pixelSize) const;
};

// Values, key/value rows, tags, table cells, port and device details.
TextStyle monoSmall();
// Receive log lines and the send editor.
TextStyle monoLog();
