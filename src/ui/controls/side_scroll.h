#pragma once

class QScrollArea;
class QWidget;

// `content` in a borderless area that scrolls sideways (also by the ordinary
// wheel) when it is wider than the room it gets, over whatever background
// lies behind it.
QScrollArea *sideScroll(QWidget *content);
