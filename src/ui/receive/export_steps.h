#pragma once

#include "session/log_export.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

class QWidget;

// The steps every log export of the window shares: asking where to write,
// choosing the format by the file's ending, and saying how it ended.
namespace ExportSteps {

// Asks for a file to export to, suggesting `namePrefix` + the time in the
// home folder; a name typed without an ending takes the one of the chosen
// kind. Empty when the user cancelled.
QString askPath(QWidget *parent, const QString &title, const QString &namePrefix, const QDateTime &now);

// CSV for a ".csv" file, text for any other.
LogExport::Format formatOf(const QString &path);

// What to tell the user once the export of `rows` entries to `path` has ended.
QString outcome(QFuture<void> done, const QString &path, qsizetype rows);

} // namespace ExportSteps
