#pragma once

class QString;
class QWidget;

// A short caption in `textDim` just before its control, `gap` apart, kept
// together as one item (so a wrapping row never parts them).
QWidget *captioned(const QString &caption, QWidget *control, int gap);
