#include "transport/serial_link.h"

#include "model/errors.h"
#include "model/futures.h"
#include "transport/serial_port_io.h"
#include "transport/serial_settings.h"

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
            emitData(port_->read(count));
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
    try {
        const qint64 written = port_->write(bytes, writeTimeoutMs);
        if (written != bytes.size())
            return failedFuture(StateError(tr("写入不完整：%1/%2").arg(written).arg(bytes.size())));
    } catch (...) {
        return failedFuture(std::current_exception());
    }
    return readyFuture();
}

QFuture<void> SerialLink::close()
{
    stopPolling();
    port_.reset();
    emitState(LinkState::closed);
    disposeControllers();
    return readyFuture();
}
