/*
 * Drives a pseudo-terminal with plain termios calls on a non-blocking descriptor.
 * openPseudoTerminal() opens the device and at once gives the descriptor to a port object, whose
 * destructor closes it if locking or configuring throws. The helpers turn framing settings into
 * c_cflag bits for configure(). After that, reads and writes return without waiting, and zero
 * bytes means that nothing could move just now.
 */
#include "transport/serial_port_io.h"
#include "transport/serial_settings.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString systemMessage(int error = errno)
{
    return qt_error_string(error);
}

tcflag_t characterSize(int dataBits)
{
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    case 8:
        return CS8;
    }
    // The texts the serial library gives for the same refusals.
    throw TransportError(QStringLiteral("Invalid data bits setting."));
}

// CMSPAR makes the parity bit constant: 1 with PARODD (mark), 0 without it (space). Values not
// listed give no parity instead of an error.
tcflag_t parityFlags(sp_parity parity)
{
    switch (parity) {
    case SP_PARITY_ODD:
        return PARENB | PARODD;
    case SP_PARITY_EVEN:
        return PARENB;
    case SP_PARITY_MARK:
        return PARENB | PARODD | CMSPAR;
    case SP_PARITY_SPACE:
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

tcflag_t stopBitFlags(int stopBits)
{
    if (stopBits == 1)
        return 0;
    if (stopBits == 2)
        return CSTOPB;
    throw TransportError(QStringLiteral("Invalid stop bits setting."));
}

class PseudoTerminalPort final : public SerialPortIo {
public:
    explicit PseudoTerminalPort(int fd) : fd_(fd) {}
    ~PseudoTerminalPort() override { ::close(fd_); }
    PseudoTerminalPort(const PseudoTerminalPort &) = delete;
    PseudoTerminalPort &operator=(const PseudoTerminalPort &) = delete;

    void configure(const SerialParams &params)
    {
        termios settings{};
        if (::tcgetattr(fd_, &settings) != 0)
            throw TransportError(systemMessage());
        ::cfmakeraw(&settings);
        // glibc takes the plain number as well as a B-constant.
        if (::cfsetspeed(&settings, static_cast<speed_t>(params.baud)) != 0)
            throw TransportError(QStringLiteral("Invalid baud rate setting."));
        // CSIZE covers a field of several bits, so it is cleared before a new size is set: CS8
        // contains the bits of CS7, and adding CS7 to it would still mean 8 data bits.
        settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
        settings.c_cflag |= CLOCAL | CREAD | characterSize(params.dataBits) | parityFlags(parityCode(params.parity))
                            | stopBitFlags(params.stopBits);
        // Software flow control is all a pseudo-terminal has of the flow table.
        if (flowSettings(params).xonXoff == SP_XONXOFF_INOUT)
            settings.c_iflag |= IXON | IXOFF;
        if (::tcsetattr(fd_, TCSANOW, &settings) != 0)
            throw TransportError(systemMessage());
    }

    int descriptor() const override { return fd_; }

    qint64 waiting() override
    {
        int count = 0;
        if (::ioctl(fd_, FIONREAD, &count) != 0)
            throw TransportError(systemMessage());
        return count;
    }

    QByteArray read(qint64 count) override
    {
        QByteArray bytes(count, Qt::Uninitialized);
        const ssize_t got = ::read(fd_, bytes.data(), static_cast<size_t>(count));
        if (got < 0 && errno != EAGAIN)
            throw TransportError(systemMessage());
        // Cuts off the part of the uninitialized buffer that read() did not fill; with EAGAIN, got
        // is -1 and the result is empty.
        bytes.truncate(std::max<ssize_t>(got, 0));
        return bytes;
    }

    qint64 writeSome(const char *data, qint64 size) override
    {
        ssize_t sent = 0;
        do
            sent = ::write(fd_, data, static_cast<size_t>(size));
        while (sent < 0 && errno == EINTR);
        // A full buffer (EAGAIN) is no error: it returns 0, and the caller offers the same bytes
        // again later.
        if (sent < 0 && errno != EAGAIN)
            throw TransportError(systemMessage());
        return std::max<ssize_t>(sent, 0);
    }

private:
    int fd_;
};

} // namespace

std::unique_ptr<SerialPortIo> openPseudoTerminal(const QString &device, const SerialParams &params)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, since later calls may change errno and both the message and the choice of
        // hint depend on it.
        const int error = errno;
        throw PortOpenError(systemMessage(error), error == EACCES ? accessHint(device) : QString());
    }
    auto port = std::make_unique<PseudoTerminalPort>(fd);
    // Claimed before configure(), so a device held by another program is refused with its settings
    // untouched.
    claimPort(fd);
    port->configure(params);
    return port;
}
