/*
 * Serves both ends of a log export: it gets a path from the user, derives the format from that
 * path, and later words the result. The chosen file kind survives only as the path's ending, so
 * askPath() has to settle the ending before formatOf() reads it.
 */
#include "ui/receive/export_steps.h"

#include "model/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace ExportSteps {

QString askPath(QWidget *parent, const QString &title, const QString &namePrefix, const QDateTime &now)
{
    const QString suggested = QDir(QDir::homePath())
                                  .filePath(namePrefix + now.toString(QStringLiteral("yyyyMMdd-HHmmss"))
                                            + QStringLiteral(".txt"));
    const QString csvFilter = QStringLiteral("CSV (*.csv)");
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        parent, title, suggested, QCoreApplication::translate("ExportSteps", "文本 (*.txt);;") + csvFilter, &filter);
    if (path.isEmpty())
        return {};
    // A typed "run" becomes "run.csv" under the CSV filter; "run.log" keeps its ending, and
    // formatOf() then yields text.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter == csvFilter ? QStringLiteral(".csv") : QStringLiteral(".txt");
    return path;
}

LogExport::Format formatOf(const QString &path)
{
    return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? LogExport::Format::csv
                                                                       : LogExport::Format::text;
}

QString outcome(QFuture<void> done, const QString &path, qsizetype rows)
{
    const QString shown = QDir::toNativeSeparators(path);
    const int count = static_cast<int>(rows);
    QString text = QCoreApplication::translate("ExportSteps", "已导出 %n 行到 %1", nullptr, count).arg(shown);
    try {
        // Blocks until the export ends and rethrows its exception. It comes before isCanceled()
        // because a failed future also counts as cancelled.
        done.waitForFinished();
        if (done.isCanceled())
            text = QCoreApplication::translate("ExportSteps", "已取消导出，") + shown
                   + QCoreApplication::translate("ExportSteps", " 未改动");
    } catch (...) {
        text = QCoreApplication::translate("ExportSteps", "导出失败：") + errorText(std::current_exception());
    }
    return text;
}

} // namespace ExportSteps
