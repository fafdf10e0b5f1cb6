// Received lines read for the plot, in every form the reader knows: whatever
// the bytes, every value is a finite number under a name, and the store they
// go to keeps its bounds on series and names.
#include "codec/plot_line_reader.h"
#include "session/plot_series.h"

#include <QByteArrayList>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    PlotLineReader reader;
    PlotSeriesStore store;
    store.setWindow(PlotSeriesStore::minWindow);
    for (const QByteArray &line : bytes.split('\n')) {
        const QList<PlotLine::Value> values = reader.read(QString::fromUtf8(line));
        for (const PlotLine::Value &value : values) {
            require(std::isfinite(value.value));
            require(!value.name.isEmpty());
        }
        store.addLine(values, 0);
    }
    require(store.series().size() <= std::size_t(PlotSeriesStore::maxSeries));
    for (const PlotSeriesStore::Series &series : store.series()) {
        require(series.name.size() <= PlotSeriesStore::maxNameLength);
        require(series.points.size() <= std::size_t(store.window()));
    }
    return 0;
}
