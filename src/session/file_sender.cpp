#include "session/file_sender.h"

#include "model/errors.h"

#include <QFileInfo>

bool FileSender::start(const QString &path, qsizetype chunkSize, Writer write, QString *error)
{
    if (active_) {
        *error = tr("已有文件正在发送");
        return false;
    }
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) {
        *error = file_.errorString();
        return false;
    }
    write_ = std::move(write);
    chunkSize_ = std::max<qsizetype>(1, chunkSize);
    total_ = file_.size();
    handedOn_ = 0;
    confirmed_ = 0;
    inFlight_ = 0;
    active_ = true;
    ++generation_;
    // From the event loop, so whoever started it hears every signal.
    pumpQueued_ = true;
    QMetaObject::invokeMethod(this, &FileSender::pump, Qt::QueuedConnection);
    return true;
}

QString FileSender::fileName() const
{
    return QFileInfo(file_.fileName()).fileName();
}

void FileSender::cancel()
{
    if (active_)
        finish(Outcome::cancelled);
}

void FileSender::pump()
{
    pumpQueued_ = false;
    while (active_ && inFlight_ < maxInFlight && handedOn_ < total_) {
        const QByteArray chunk = file_.read(std::min<qint64>(chunkSize_, total_ - handedOn_));
        if (chunk.isEmpty()) {
            finish(Outcome::failed, file_.errorString());
            return;
        }
        const quint64 generation = generation_;
        const qint64 size = chunk.size();
        ++inFlight_;
        handedOn_ += size;
        Q_EMIT chunkHandedOn(size);
        // A link that drops its pending writes on close cancels their futures:
        // for this transfer that is a failure like any other.
        write_(chunk)
            .then(this,
                  [this, generation, size] {
                      if (generation == generation_)
                          onWritten(size);
                  })
            .onCanceled(this,
                        [this, generation] {
                            if (generation == generation_)
                                finish(Outcome::failed, tr("通道已关闭"));
                        })
            .onFailed(this, [this, generation](const std::exception &error) {
                if (generation != generation_)
                    return;
                const auto *known = dynamic_cast<const QuorvixError *>(&error);
                finish(Outcome::failed, known ? known->text() : QString::fromUtf8(error.what()));
            });
        // A link that completed the write at once (serial, UDP) gets the next
        // chunk from the event loop, so its writes never hold the loop for long.
        if (pumpQueued_)
            return;
    }
    if (active_ && inFlight_ == 0 && handedOn_ == total_)
        finish(Outcome::sent);
}

void FileSender::onWritten(qint64 size)
{
    --inFlight_;
    confirmed_ += size;
    Q_EMIT progressed(confirmed_, total_);
    if (!pumpQueued_) {
        pumpQueued_ = true;
        QMetaObject::invokeMethod(this, &FileSender::pump, Qt::QueuedConnection);
    }
}

void FileSender::finish(Outcome outcome, const QString &error)
{
    active_ = false;
    ++generation_;
    file_.close();
    write_ = nullptr;
    Q_EMIT finished(outcome, error);
}
