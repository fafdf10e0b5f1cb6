#pragma once

#include "codec/plot_line_parser.h"

// Reads one source's lines in order: remembers the header that names bare
// values by place, and once a Teleplot line has come, leaves every line
// without '>' to the log.
class PlotLineReader {
public:
    // The line's values, each named: a bare value by its header's name for
    // its column, else by the column's number ("1", "2", ...).
    QList<PlotLine::Value> read(QStringView line);

private:
    QStringList header_;
    bool teleplotSeen_ = false;
};
