/*
 * Carries log lines from memory to disk through one open file at a time. append() opens a file
 * when none is open, adds the line to pending_, then either flushes at once or leaves that to the
 * single-shot timer. close() flushes first, so the next append() opens a file anew, at the fixed
 * path if one is set and otherwise under a name built from the time. Failures in open() and
 * flush() both end in fail(), which leaves the writer closed and empty before it signals.
 */
#include "session/log_file_writer.h"

#include "config/file_write.h"

#include <QDir>
#include <QFileInfo>

LogFileWriter::LogFileWriter(QObject *parent) : QObject(parent)
{
    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, &LogFileWriter::flush);
}

LogFileWriter::~LogFileWriter()
{
    // Nobody is left to hear of a failure now; the lines are written if they can be.
    blockSignals(true);
    close();
}

QString LogFileWriter::fileName(const QDateTime &time, const QString &name)
{
    const QString part = fileNamePart(name);
    return QStringLiteral("quorvix-") + time.toString(QStringLiteral("yyyyMMdd-HHmmss"))
           + (part.isEmpty() ? QString() : u'-' + part) + QStringLiteral(".log");
}

QString LogFileWriter::withName(const QString &path, const QString &name)
{
    const QString part = fileNamePart(name);
    if (part.isEmpty())
        return path;
    const QFileInfo file(path);
    const QString suffix = file.suffix();
    // Only the last extension moves behind the name: "a.b.log" with "COM 2" becomes "a.b-COM
    // 2.log".
    return file.dir().filePath(file.completeBaseName() + u'-' + part + (suffix.isEmpty() ? QString() : u'.' + suffix));
}

QString LogFileWriter::fileNamePart(const QString &name)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString part = name.trimmed();
    for (QChar &c : part) {
        const QChar::Category category = c.category();
        if (refused.contains(c) || category == QChar::Other_Control || category == QChar::Other_Format
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            c = u'_';
    }
    // With 41 or more units, index 40 is the first one cut off. If it is a low surrogate, its high
    // half sits at 39, so the cut moves back to 39 rather than leave half a character.
    if (part.size() > maxNamePart)
        part.truncate(part.at(maxNamePart).isLowSurrogate() ? maxNamePart - 1 : maxNamePart);
    return part;
}

void LogFileWriter::append(const QString &folder, const QDateTime &time, const QString &text)
{
    if (!file_.isOpen() && !open(folder, time))
        return;
    pending_ += text.toUtf8();
    pending_ += '\n';
    // The timer is started only when idle, so later lines do not push back the write that the
    // first one scheduled.
    if (pending_.size() >= batchBytes)
        flush();
    else if (!flushTimer_.isActive())
        flushTimer_.start(flushDelayMs);
}

void LogFileWriter::setFixedFile(const QString &path)
{
    // Waiting lines belong to the file in use, so they are written there before the path changes.
    close();
    fixedFile_ = path;
}

bool LogFileWriter::open(const QString &folder, const QDateTime &time)
{
    if (!fixedFile_.isEmpty()) {
        file_.setFileName(fixedFile_);
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            fail(QDir::toNativeSeparators(fixedFile_) + tr("：") + file_.errorString());
            return false;
        }
        return true;
    }
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        fail(tr("无法创建目录 ") + QDir::toNativeSeparators(folder));
        return false;
    }
    // Two opens within one second get names of their own; nothing is overwritten.
    const QString base = fileName(time, name_);
    QString candidate = dir.filePath(base);
    // chopped(4) takes off ".log" before the number goes in, so each try starts again from the
    // base name.
    for (int n = 2; QFile::exists(candidate); ++n)
        candidate = dir.filePath(base.chopped(4) + u'_' + QString::number(n) + QStringLiteral(".log"));
    file_.setFileName(candidate);
    // NewOnly makes the open fail if a file took this name after the check above.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        fail(QDir::toNativeSeparators(candidate) + tr("：") + file_.errorString());
        return false;
    }
    return true;
}

void LogFileWriter::flush()
{
    flushTimer_.stop();
    if (!file_.isOpen() || pending_.isEmpty())
        return;
    // The batch is taken out of pending_ before the write, so the buffer is already empty whatever
    // the write returns.
    if (const auto failure = writeFully(file_, std::exchange(pending_, QByteArray())))
        fail(QDir::toNativeSeparators(file_.fileName()) + tr("：") + *failure);
}

void LogFileWriter::close()
{
    flush();
    file_.close();
}

void LogFileWriter::fail(const QString &reason)
{
    // State is reset before the signal, so a slot that calls append() finds a closed writer and
    // starts afresh.
    flushTimer_.stop();
    pending_.clear();
    file_.close();
    Q_EMIT failed(reason);
}
