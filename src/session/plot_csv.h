#pragma once

#include "session/plot_series.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The plotted points as a table: one row per sample, its receive time, then one
// column per series, empty where that series had no value on the line (RFC 4180, UTF-8).
namespace PlotCsv {

QByteArray render(const PlotSeriesStore &store);

// Replaces `path` only once the table is complete. Returns why it failed, or nothing.
std::optional<QString> write(const QString &path, const PlotSeriesStore &store);

} // namespace PlotCsv
