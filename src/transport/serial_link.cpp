#include "transport/serial_link.h"

#include "model/errors.h"
#include "model/futures.h"
#include "transport/serial_port_io.h"
#include "transport/serial_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <poll.h>

namespace {

// A readable descriptor with nothing waiting is a hang-up when the system
// says so (the device was unplugged, the far end of a pseudo-terminal closed).
bool hungUp(int fd)
{
    pollfd state{fd, POLLIN, 0};
    return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL));
}

} // namespace

SerialLink::SerialLink(QString portName, SerialParams params, QObject *parent)
    : BaseLink(parent), portName_(std::move(portName)), params_(std::move(params))
{
    writeDeadline_.setSingleShot(true);
    writeDeadline_.setTimerType(Qt::PreciseTimer);
    connect(&writeDeadline_, &QTimer::timeout, this, &SerialLink::expireWrites);
}

SerialLink::~SerialLink() = default;

QString SerialLink::label() const
{
    return serialLabel(portName_, params_);
}

std::unique_ptr<SerialPortIo> SerialLink::openPort() const
{
    // The library looks devices up by their own name: links such as
    // /dev/serial/by-id/... or socat's are followed first.
    // A path typed by hand may lead to nothing, or to something that is no device.
    if (QDir::isAbsolutePath(portName_)) {
        if (const auto reason = notASerialDevice(portName_))
            throw PortOpenError(portName_ + tr("：") + *reason);
    }
    const QString canonical = QFileInfo(portName_).canonicalFilePath();
    const QString device = canonical.isEmpty() ? portName_ : canonical;
    if (!isPseudoTerminal(device))
        return openLibraryPort(device, portName_, params_);
    try {
        return openLibraryPort(device, portName_, params_);
    } catch (const PortOpenError &) {
        return openPseudoTerminal(device, params_);
    }
}

QFuture<void> SerialLink::open()
{
    emitState(LinkState::opening);
    try {
        port_ = openPort();
    } catch (...) {
        emitState(LinkState::failed);
        return failedFuture(std::current_exception());
    }
    readable_ = new QSocketNotifier(port_->descriptor(), QSocketNotifier::Read, this);
    connect(readable_, &QSocketNotifier::activated, this, &SerialLink::drain);
    emitState(LinkState::open);
    return readyFuture();
}

void SerialLink::drain()
{
    try {
        const qint64 count = port_->waiting();
        if (count > 0) {
            QByteArray bytes = port_->read(count);
            // A flooded port refills while it is read; taking what came
            // meanwhile saves a trip round the event loop per few kilobytes.
            for (qint64 more; bytes.size() < drainBytes && (more = port_->waiting()) > 0;)
                bytes += port_->read(more);
            emitData(bytes);
            return;
        }
        if (!hungUp(port_->descriptor()))
            return;
    } catch (const QuorvixError &) {
        // The device is gone; its error says nothing the state does not.
    }
    // Reported once; the port stays open until close, silent.
    stopPolling();
    emitState(LinkState::failed);
}

void SerialLink::stopPolling()
{
    delete readable_;
    readable_ = nullptr;
}

QFuture<void> SerialLink::write(const QByteArray &bytes)
{
    if (!port_)
        return failedFuture(StateError(tr("串口未打开")));
    if (bytes.isEmpty())
        return readyFuture();
    PendingWrite &queued = writes_.emplace_back();
    queued.bytes = bytes;
    queued.deadline = QDeadlineTimer(writeTimeoutMs);
    queued.done.start();
    QFuture<void> done = queued.done.future();
    if (writes_.size() == 1)
        pumpWrites();
    return done;
}

// Hands the port what it takes now, then waits for it to become writable
// again or for the oldest write's deadline, whichever comes first.
void SerialLink::pumpWrites()
{
    while (!writes_.empty()) {
        PendingWrite &head = writes_.front();
        try {
            head.written += port_->writeSome(head.bytes.constData() + head.written, head.bytes.size() - head.written);
        } catch (...) {
            finishWrite(std::current_exception());
            continue;
        }
        if (head.written < head.bytes.size())
            break;
        finishWrite();
    }
    if (writes_.empty()) {
        delete std::exchange(writable_, nullptr);
        writeDeadline_.stop();
        return;
    }
    if (!writable_) {
        writable_ = new QSocketNotifier(port_->descriptor(), QSocketNotifier::Write, this);
        connect(writable_, &QSocketNotifier::activated, this, &SerialLink::pumpWrites);
    }
    writeDeadline_.start(std::max<qint64>(0, writes_.front().deadline.remainingTime()));
}

// Writes are queued in the order of their deadlines, so the expired ones are
// the oldest.
void SerialLink::expireWrites()
{
    while (!writes_.empty() && writes_.front().deadline.hasExpired()) {
        const PendingWrite &head = writes_.front();
        finishWrite(std::make_exception_ptr(
            StateError(tr("写入不完整：%1/%2").arg(head.written).arg(head.bytes.size()))));
    }
    pumpWrites();
}

void SerialLink::finishWrite(std::exception_ptr error)
{
    // Taken out first: finishing runs continuations, which may write again.
    PendingWrite head = std::move(writes_.front());
    writes_.pop_front();
    if (error)
        head.done.setException(error);
    head.done.finish();
}

QFuture<void> SerialLink::close()
{
    stopPolling();
    delete std::exchange(writable_, nullptr);
    writeDeadline_.stop();
    // Writes still waiting end cancelled.
    writes_.clear();
    port_.reset();
    emitState(LinkState::closed);
    disposeControllers();
    return readyFuture();
}
