#include "transport/serial_link.h"

#include "model/errors.h"
#include "model/futures.h"
#include "transport/port_reader.h"
#include "transport/serial_port_io.h"
#include "transport/serial_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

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
        reader_ = std::make_unique<PortReader>(*port_);
    } catch (...) {
        port_.reset();
        emitState(LinkState::failed);
        return failedFuture(std::current_exception());
    }
    connect(reader_.get(), &PortReader::received, this,
            [this](const QByteArray &bytes, const ChunkReads &reads) { emitData(bytes, {}, reads); });
    // Reported once; the port stays open until close, silent.
    connect(reader_.get(), &PortReader::ended, this, [this] { emitState(LinkState::failed); });
    emitState(LinkState::open);
    return readyFuture();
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
        connect(writable_, &QSocketNotifier::activated, this, [this] {
            pumpWrites();
            emitBacklogReduced();
        });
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
    emitBacklogReduced();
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

qint64 SerialLink::bytesPending() const
{
    qint64 pending = 0;
    for (const PendingWrite &queued : writes_)
        pending += queued.bytes.size() - queued.written;
    return pending;
}

QFuture<void> SerialLink::close()
{
    reader_.reset();
    delete std::exchange(writable_, nullptr);
    writeDeadline_.stop();
    // Writes still waiting end cancelled.
    writes_.clear();
    port_.reset();
    emitState(LinkState::closed);
    disposeControllers();
    return readyFuture();
}
