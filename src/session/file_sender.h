#pragma once

#include <QByteArray>
#include <QFile>
#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>

// Sends one file through a write operation, a chunk at a time. Only a few
// chunks are ever read ahead of the link's write completions, so a file of any
// size costs a few chunks of memory and the event loop keeps turning.
class FileSender : public QObject {
    Q_OBJECT
public:
    enum class Outcome { sent, cancelled, failed };
    Q_ENUM(Outcome)

    // Completes when the link has taken the chunk; fails with the reason.
    using Writer = std::function<QFuture<void>(const QByteArray &chunk)>;

    // Chunks handed on whose writes have not completed yet.
    static constexpr int maxInFlight = 4;

    using QObject::QObject;

    // Opens the file and starts sending; false, with `error` set, when it cannot
    // be read. A transfer already running is not disturbed: starting fails.
    bool start(const QString &path, qsizetype chunkSize, Writer write, QString *error);
    // Stops reading; chunks already handed on are not recalled.
    void cancel();

    bool isActive() const { return active_; }
    QString fileName() const;
    qint64 totalBytes() const { return total_; }
    // Bytes handed to the link so far.
    qint64 handedOn() const { return handedOn_; }
    // Bytes whose writes have completed.
    qint64 confirmed() const { return confirmed_; }

Q_SIGNALS:
    // After each chunk handed on, with its size.
    void chunkHandedOn(qint64 size);
    // After each completed write.
    void progressed(qint64 confirmed, qint64 total);
    // Once per transfer; `error` is the failure's text.
    void finished(FileSender::Outcome outcome, const QString &error);

private:
    void pump();
    void onWritten(qint64 size);
    void finish(Outcome outcome, const QString &error = {});

    QFile file_;
    Writer write_;
    qsizetype chunkSize_ = 0;
    qint64 total_ = 0;
    qint64 handedOn_ = 0;
    qint64 confirmed_ = 0;
    int inFlight_ = 0;
    bool active_ = false;
    bool pumpQueued_ = false;
    // Bumped by every start and stop, so completions of an ended transfer are ignored.
    quint64 generation_ = 0;
};
