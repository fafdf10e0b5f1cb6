#include "transport/serial_port_io.h"
#include "transport/serial_settings.h"

#include <QCoreApplication>

#include <libserialport.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace {

// The library states why it refused an argument (an unknown device name, a
// stop-bit setting it has no value for) only in its diagnostic output; the
// error code it leaves is meaningless then. While a capture is alive, that
// output is kept so that the error can carry the library's own words. Each
// thread keeps its own: the link reads on one thread and writes on another.
thread_local QString capturedDiagnostic;

extern "C" void keepDiagnostic(const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // "<function> returning SP_ERR_ARG: Invalid stop bits setting." - the
    // innermost function speaks first and is the one that says why.
    const QByteArray text = QByteArray(line).trimmed();
    const qsizetype returning = text.indexOf(" returning SP_ERR_");
    const qsizetype colon = returning < 0 ? -1 : text.indexOf(": ", returning);
    if (colon >= 0 && capturedDiagnostic.isEmpty())
        capturedDiagnostic = QString::fromLocal8Bit(text.mid(colon + 2));
}

class DiagnosticCapture {
public:
    DiagnosticCapture() { sp_set_debug_handler(keepDiagnostic); }
    ~DiagnosticCapture()
    {
        sp_set_debug_handler(sp_default_debug_handler);
        capturedDiagnostic.clear();
    }
    DiagnosticCapture(const DiagnosticCapture &) = delete;
    DiagnosticCapture &operator=(const DiagnosticCapture &) = delete;
};

// The text of a failed library call: the system's message for a system
// failure, else the library's own reason; empty when it gave none.
QString libraryMessage(int result)
{
    if (result == SP_ERR_FAIL) {
        char *message = sp_last_error_message();
        const QString text = QString::fromLocal8Bit(message).trimmed();
        sp_free_error_message(message);
        return text;
    }
    return std::exchange(capturedDiagnostic, {});
}

int check(int result)
{
    if (result < 0) {
        const QString text = libraryMessage(result);
        throw TransportError(text.isEmpty() ? QStringLiteral("libserialport error %1").arg(result) : text);
    }
    capturedDiagnostic.clear();
    return result;
}

class LibraryPort final : public SerialPortIo {
public:
    explicit LibraryPort(sp_port *port) : port_(port) {}
    ~LibraryPort() override
    {
        sp_close(port_);
        sp_free_port(port_);
        if (config_)
            sp_free_config(config_);
    }
    LibraryPort(const LibraryPort &) = delete;
    LibraryPort &operator=(const LibraryPort &) = delete;

    void configure(const SerialParams &params)
    {
        check(sp_new_config(&config_));
        check(sp_set_config_baudrate(config_, params.baud));
        check(sp_set_config_bits(config_, params.dataBits));
        check(sp_set_config_stopbits(config_, params.stopBits));
        check(sp_set_config_parity(config_, parityCode(params.parity)));
        const FlowSettings flow = flowSettings(params);
        if (flow.rts)
            check(sp_set_config_rts(config_, *flow.rts));
        if (flow.cts)
            check(sp_set_config_cts(config_, *flow.cts));
        if (flow.dtr)
            check(sp_set_config_dtr(config_, *flow.dtr));
        if (flow.dsr)
            check(sp_set_config_dsr(config_, *flow.dsr));
        check(sp_set_config_xon_xoff(config_, flow.xonXoff));
        check(sp_set_config(port_, config_));
    }

    int descriptor() const override
    {
        int fd = -1;
        sp_get_port_handle(port_, &fd);
        return fd;
    }

    qint64 waiting() override { return check(sp_input_waiting(port_)); }

    QByteArray read(qint64 count) override
    {
        // Never a blocking read: a time-out of 0 means "wait forever" to the library.
        QByteArray bytes(count, Qt::Uninitialized);
        bytes.truncate(check(sp_nonblocking_read(port_, bytes.data(), static_cast<size_t>(count))));
        return bytes;
    }

    qint64 writeSome(const char *data, qint64 size) override
    {
        return check(sp_nonblocking_write(port_, data, static_cast<size_t>(size)));
    }

private:
    sp_port *port_;
    sp_port_config *config_ = nullptr;
};

} // namespace

std::unique_ptr<SerialPortIo> openLibraryPort(const QString &device, const QString &portName,
                                              const SerialParams &params)
{
    DiagnosticCapture capture;
    const auto refusal = [&portName](int result) {
        const QString text = libraryMessage(result);
        return text.isEmpty() ? QCoreApplication::translate("SerialPortIo", "无法打开 ") + portName : text;
    };
    sp_port *found = nullptr;
    const int lookup = sp_get_port_by_name(device.toLocal8Bit().constData(), &found);
    if (lookup < 0)
        throw PortOpenError(refusal(lookup));

    // From here on the port object closes and frees whatever was acquired.
    auto port = std::make_unique<LibraryPort>(found);
    const int opened = sp_open(found, SP_MODE_READ_WRITE);
    if (opened < 0) {
        const bool denied = opened == SP_ERR_FAIL && sp_last_error_code() == EACCES;
        throw PortOpenError(refusal(opened), denied ? accessHint(device) : QString());
    }
    int handle = -1;
    if (sp_get_port_handle(found, &handle) == SP_OK)
        claimPort(handle);
    port->configure(params);
    return port;
}
