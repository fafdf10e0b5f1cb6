#pragma once

#include "model/records.h"
#include "transport/usb_serial_facility.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>

// The result of one scan: the ports in the library's order, and the USB
// serial devices of the platform's USB facility (none on the desktop).
struct PortScanResult {
    QList<SerialPortInfo> ports;
    QList<UsbDeviceInfo> usbDevices;
};

// One row of the Windows Plug and Play query, keyed by its port name.
struct WinPortDetail {
    QString displayName;
    QString description;
    QString manufacturer;
    QString deviceId;

    friend bool operator==(const WinPortDetail &, const WinPortDetail &) = default;
};

// The serial ports the user can open, from libserialport, with the details
// the system knows: on Windows from its Plug and Play device list, elsewhere
// from the library's own port metadata.
namespace PortScanner {

// Never fails: whatever goes wrong inside yields fewer ports or fewer details.
QFuture<PortScanResult> scan();

// A port the user names by its path although no scan lists it (a
// pseudo-terminal, a link made by socat), with what the library knows of it.
SerialPortInfo describePort(const QString &path);

// `ports` without the system's active consoles, named by the kernel's list
// of them ("ttyS0 tty0"): opening the console as a serial port would steal
// the kernel's and the login prompt's bytes. A console stays reachable by
// typing its path.
QList<SerialPortInfo> withoutConsoles(QList<SerialPortInfo> ports, const QString &activeConsoles);

// The Windows query's output, one "name|manufacturer|device id" per line,
// as a table keyed by the upper-case port name (COM5).
QHash<QString, WinPortDetail> parseWinPortDetails(const QString &output);

// The port `name` with the details of its query row, if it has one.
SerialPortInfo portWithWinDetail(const QString &name, const WinPortDetail *detail);

} // namespace PortScanner
