#pragma once

class QWidget;
class ToneLabel;

// Captions of rows stacked in one column (a field row's label, a key beside
// its value) line up at a least width. A translation may need more: then every
// caption of that least width in the column takes the widest one's text width,
// so no caption is cut and the fields still line up.
namespace CaptionColumn {

// Makes `caption` a caption of at least `leastWidth`.
void enlist(ToneLabel *caption, int leastWidth);

// Sizes the captions of the rows that are direct children of `column`.
void fit(QWidget *column);

} // namespace CaptionColumn
