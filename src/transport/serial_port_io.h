#pragma once

#include "model/errors.h"
#include "model/records.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// An open serial device as the serial link drives it: readiness through a
// file descriptor, non-blocking reads of what is waiting and writes of what
// the device takes at once.
// Destroying it closes the device and frees everything it holds.
class SerialPortIo {
public:
    virtual ~SerialPortIo() = default;

    virtual int descriptor() const = 0;
    // The number of bytes waiting; throws when the device cannot answer.
    virtual qint64 waiting() = 0;
    // Up to `count` bytes without waiting; throws on a read error.
    virtual QByteArray read(qint64 count) = 0;
    // Hands over as much of `size` bytes as the device takes without waiting
    // and returns that count (0 when it takes nothing now); throws on an error.
    virtual qint64 writeSome(const char *data, qint64 size) = 0;
};

// The device could not be looked up or opened. `hint` tells the user how to
// get access when the system refused it for lack of permission.
class PortOpenError : public MessageError {
public:
    explicit PortOpenError(const QString &text, QString hint = {}) : MessageError(text), hint_(std::move(hint)) {}
    const QString &hint() const noexcept { return hint_; }

private:
    QString hint_;
};

// The line that explains how to get access to `device`, named by its group.
QString accessHint(const QString &device);

// Takes the open device `fd` for this holder alone, as other serial tools do
// (an advisory lock, released when the descriptor closes): a second session or
// program that asks for it gets the device's "busy" error instead of half its
// bytes. Throws PortOpenError when another holder has it.
void claimPort(int fd);

// Opens `device` through libserialport with `params`. `portName` is the name
// the user chose, for the message when the library gives none.
std::unique_ptr<SerialPortIo> openLibraryPort(const QString &device, const QString &portName,
                                              const SerialParams &params);

// Opens a pseudo-terminal with termios alone: raw mode, speed and framing,
// no modem lines (a pseudo-terminal has none).
std::unique_ptr<SerialPortIo> openPseudoTerminal(const QString &device, const SerialParams &params);

bool isPseudoTerminal(const QString &device);
// Why `path` cannot be a serial port ("No such file or directory", "Not a
// serial device" for a file, folder, pipe or a device of another kind such as
// /dev/null); nothing for a terminal device.
std::optional<QString> notASerialDevice(const QString &path);
// An absolute path that leads to a character device: something a serial
// link may open although no scan lists it.
bool isDevicePath(const QString &path);
