#include "session/app_state.h"

#include "model/errors.h"
#include "model/futures.h"
#include "transport/root_serial_link.h"
#include "transport/serial_link.h"
#include "transport/serial_port_io.h"
#include "transport/usb_serial_link.h"

#include <algorithm>

namespace {

bool lists(const QList<SerialPortInfo> &ports, const QString &name)
{
    return std::any_of(ports.begin(), ports.end(), [&name](const SerialPortInfo &port) { return port.name == name; });
}

qsizetype countFrom(const QList<SerialPortInfo> &ports, PortSource source)
{
    return std::count_if(ports.begin(), ports.end(), [source](const SerialPortInfo &port) { return port.source == source; });
}

} // namespace

BaseLink *AppState::buildSerialLink(const SerialPortInfo &info) const
{
    switch (info.source) {
    case PortSource::usb:
        // The desktop has no USB serial facility; the link reports so on open.
        return new UsbSerialLink(info.vid, info.pid, settings.serial, info.displayName, nullptr);
    case PortSource::root:
        return new RootSerialLink(info.path.isEmpty() ? info.name : info.path, settings.serial);
    case PortSource::system:
        break;
    }
    return new SerialLink(info.name, settings.serial);
}

void AppState::selectPort(const QString &name)
{
    // A pseudo-terminal or a link made by socat is opened by its path,
    // though no scan lists it.
    if (!lists(ports, name) && isDevicePath(name)) {
        ports.append(PortScanner::describePort(name));
        manualPorts_.append(name);
    }
    settings.serialChoice.selectedPort = name;
    settings.serial.port = name;
    touch();
}

QFuture<void> AppState::refreshPorts(bool silent)
{
    if (scanningPorts)
        return readyFuture();
    scanningPorts = true;
    notifyListeners();
    return portScan()
        .then(this, [this, silent](const PortScanResult &result) { storePorts(result.ports, silent); })
        .onFailed(this, [this](const std::exception &error) {
            addErr(tr("端口扫描失败：") + QString::fromUtf8(error.what()));
        })
        .then(this, [this] {
            scanningPorts = false;
            notifyListeners();
        });
}

void AppState::storePorts(const QList<SerialPortInfo> &scanned, bool silent)
{
    QList<SerialPortInfo> found = scanned;
    // Ports chosen by hand, and a stored choice that is a device the scan
    // misses, stay while their device exists.
    QStringList kept = std::exchange(manualPorts_, {});
    if (!kept.contains(settings.serialChoice.selectedPort))
        kept.append(settings.serialChoice.selectedPort);
    for (const QString &path : std::as_const(kept)) {
        if (!lists(found, path) && isDevicePath(path)) {
            found.append(PortScanner::describePort(path));
            manualPorts_.append(path);
        }
    }
    ports = found;

    if (!ports.isEmpty() && !selectedPortInfo()) {
        settings.serialChoice.selectedPort = ports.first().name;
        settings.serial.port = settings.serialChoice.selectedPort;
    }
    if (!silent) {
        addSys(tr("端口扫描：共 %1 个（系统 %2 / USB %3 / root %4）")
                   .arg(scanned.size())
                   .arg(countFrom(scanned, PortSource::system))
                   .arg(countFrom(scanned, PortSource::usb))
                   .arg(countFrom(scanned, PortSource::root)));
    }
}
