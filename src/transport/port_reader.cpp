#include "transport/port_reader.h"

#include "model/errors.h"
#include "transport/serial_port_io.h"

#include <QPointer>

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// One read turn takes what a flooded port refills while it is read, up to this.
constexpr qint64 turnBytes = 64 * 1024;

int openWakeUp()
{
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        throw TransportError(qt_error_string(errno));
    return fd;
}

} // namespace

PortReader::PortReader(SerialPortIo &port, QObject *parent) : QObject(parent), port_(port), wake_(openWakeUp())
{
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &error) {
        ::close(wake_);
        throw TransportError(QString::fromLocal8Bit(error.what()));
    }
}

PortReader::~PortReader()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    taken_.notify_one();
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t woken = ::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(wake_);
}

void PortReader::run()
{
    const int fd = port_.descriptor();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            taken_.wait(lock, [this] { return stopping_ || waiting_.size() < maxWaiting; });
            if (stopping_)
                return;
        }
        pollfd watched[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            hand({}, {}, true);
            return;
        }
        if (watched[1].revents)
            return; // stopping
        if (!watched[0].revents)
            continue;
        // Bytes read before the device fails go out with its end, ahead of it.
        QByteArray bytes;
        ChunkReads reads;
        try {
            for (qint64 count; bytes.size() < turnBytes && (count = port_.waiting()) > 0;) {
                // Stamped once the bytes are known to be there and before they
                // are taken: every byte of the read had come by then, and
                // nothing the read wakes (a peer waiting for it) runs ahead
                // of the stamp.
                const qint64 stamp = Stamp::now();
                const qsizetype before = bytes.size();
                bytes += port_.read(count);
                if (bytes.size() > before)
                    reads.append({bytes.size(), stamp});
            }
            if (!bytes.isEmpty()) {
                hand(bytes, reads, false);
                continue;
            }
            // Readable with nothing waiting is a hang-up only when the system says so.
            if (!(watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
                continue;
        } catch (const QuorvixError &) {
            // The device is gone; its error says nothing the end does not.
        }
        hand(bytes, reads, true);
        return;
    }
}

void PortReader::hand(const QByteArray &bytes, const ChunkReads &reads, bool end)
{
    const std::lock_guard lock(mutex_);
    for (const ChunkRead &read : reads)
        waitingReads_.append({waiting_.size() + read.end, read.stamp});
    waiting_ += bytes;
    ended_ = ended_ || end;
    if (!std::exchange(delivering_, true))
        QMetaObject::invokeMethod(this, &PortReader::deliver, Qt::QueuedConnection);
}

ChunkReads PortReader::takeReads(qsizetype count)
{
    qsizetype kept = 0;
    while (waitingReads_.at(kept).end < count)
        ++kept;
    // The read that brought the last byte taken stamps it; when it brought
    // more, it stamps the bytes left as well.
    ChunkReads taken = waitingReads_.first(kept + 1);
    taken.last().end = count;
    if (waitingReads_.at(kept).end == count)
        ++kept;
    waitingReads_.remove(0, kept);
    for (ChunkRead &read : waitingReads_)
        read.end -= count;
    return taken;
}

void PortReader::deliver()
{
    QByteArray bytes;
    ChunkReads reads;
    bool end = false;
    {
        const std::lock_guard lock(mutex_);
        if (waiting_.size() > handBytes) {
            // The rest follows in the next turn, after the events waiting meanwhile.
            bytes = waiting_.first(handBytes);
            waiting_.remove(0, handBytes);
            reads = takeReads(handBytes);
            QMetaObject::invokeMethod(this, &PortReader::deliver, Qt::QueuedConnection);
        } else {
            bytes = std::exchange(waiting_, {});
            reads = std::exchange(waitingReads_, {});
            end = ended_;
            delivering_ = false;
        }
    }
    taken_.notify_one();
    const QPointer<PortReader> alive(this);
    if (!bytes.isEmpty())
        Q_EMIT received(bytes, reads);
    if (end && alive)
        Q_EMIT ended();
}
