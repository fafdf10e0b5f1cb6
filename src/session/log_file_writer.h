#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QTimer>

// Appends log lines to a file in a folder, one file per run of lines (a new
// one after startNewFile()). Lines are gathered and written in batches, a
// short while after the first of a batch or once a batch is large, so a flood
// does not cost a system call per line. A file that cannot be created or
// written is reported once through failed(), and the lines that were waiting
// for it are dropped.
class LogFileWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int flushDelayMs = 200;
    static constexpr qsizetype batchBytes = 256 * 1024;

    explicit LogFileWriter(QObject *parent = nullptr);
    ~LogFileWriter() override;

    // Adds `text` as one line. Without an open file, one is created in
    // `folder` (made when missing), named after `time` and the name set; or
    // the fixed file is opened.
    void append(const QString &folder, const QDateTime &time, const QString &text);
    // Every line goes to `path` from now on, appended to what it holds,
    // whatever folder append() names; an empty path ends that.
    void setFixedFile(const QString &path);
    QString fixedFile() const { return fixedFile_; }
    // Files created in a folder from now on carry `name` (a session's), so
    // that sessions writing at the same time keep files of their own; empty:
    // the time alone names them.
    void setName(const QString &name) { name_ = name; }
    // Writes what is waiting; the file stays open.
    void flush();
    // Writes what is waiting and closes the file; the next line starts a new one.
    void close();

    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return file_.fileName(); }

    // "quorvix-20250102-030405.log", with a name "quorvix-20250102-030405-<name>.log";
    // a second file of the same second and name gets "_2", and so on.
    static QString fileName(const QDateTime &time, const QString &name);
    // `path` with `name` put before its extension: "run.log" and "COM 2"
    // make "run-COM 2.log".
    static QString withName(const QString &path, const QString &name);
    // `name` fit to be part of a file name, whoever typed it: no folder
    // separators, control characters or characters other systems refuse in
    // names, and short enough to leave room for the rest of the name.
    static QString fileNamePart(const QString &name);
    static constexpr qsizetype maxNamePart = 40;

Q_SIGNALS:
    void failed(const QString &reason);

private:
    bool open(const QString &folder, const QDateTime &time);
    void fail(const QString &reason);

    QFile file_;
    QString fixedFile_;
    QString name_;
    QByteArray pending_;
    QTimer flushTimer_;
};
