#include "codec/plot_line_reader.h"

QList<PlotLine::Value> PlotLineReader::read(QStringView text)
{
    PlotLine::Line line = PlotLine::parse(text);
    teleplotSeen_ = teleplotSeen_ || line.teleplot;
    if (teleplotSeen_ && !line.teleplot)
        return {};
    if (!line.header.isEmpty()) {
        header_ = line.header;
        return {};
    }
    for (PlotLine::Value &value : line.values) {
        if (!value.name.isEmpty())
            continue;
        const QString named = header_.value(value.column - 1);
        value.name = named.isEmpty() ? QString::number(value.column) : named;
    }
    return line.values;
}
