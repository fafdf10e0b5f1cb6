/*
 * Turns the series of a plot store into CSV by merging them on sample number, one row for each
 * distinct sample. render() builds the whole table in memory, and write() passes it to a
 * QSaveFile, so the target changes only on commit.
 */
#include "session/plot_csv.h"

#include "session/log_export.h"

#include <QDateTime>
#include <QLocale>
#include <QSaveFile>

#include <limits>

namespace PlotCsv {

QByteArray render(const PlotSeriesStore &store)
{
    const auto &series = store.series();
    QStringList header{QStringLiteral("sample"), QStringLiteral("time")};
    for (const PlotSeriesStore::Series &one : series)
        header.append(LogExport::csvField(one.name));
    QByteArray out = header.join(u',').toUtf8() + "\r\n";

    // Every series is in sample order; walk them side by side.
    std::vector<std::size_t> next(series.size(), 0);
    // Each round takes the lowest sample not yet written. Series with samples 1, 3 and 2, 3 give
    // rows 1, 2 and 3, and only the last row has both values. The time comes from the first series
    // that has the sample.
    while (true) {
        qint64 sample = std::numeric_limits<qint64>::max();
        qint64 timeMs = 0;
        for (std::size_t i = 0; i < series.size(); ++i) {
            if (next[i] < series[i].points.size() && series[i].points[next[i]].sample < sample) {
                sample = series[i].points[next[i]].sample;
                timeMs = series[i].points[next[i]].timeMs;
            }
        }
        if (sample == std::numeric_limits<qint64>::max())
            break;
        out += QByteArray::number(sample) + ','
               + QDateTime::fromMSecsSinceEpoch(timeMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        for (std::size_t i = 0; i < series.size(); ++i) {
            out += ',';
            // Only a series whose point was written moves on; the others leave an empty field and
            // wait for their sample.
            if (next[i] < series[i].points.size() && series[i].points[next[i]].sample == sample)
                out += QByteArray::number(series[i].points[next[i]++].value, 'g', QLocale::FloatingPointShortest);
        }
        out += "\r\n";
    }
    return out;
}

std::optional<QString> write(const QString &path, const PlotSeriesStore &store)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Returning without a commit discards the temporary file and leaves an existing target as it
    // was.
    if (file.write(render(store)) < 0 || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace PlotCsv
