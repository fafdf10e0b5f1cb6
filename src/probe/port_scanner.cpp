#include "probe/port_scanner.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <libserialport.h>

#include <memory>

#ifdef Q_OS_WIN
#include <QProcess>
#include <QPromise>
#include <QTimer>
#endif

namespace PortScanner {

namespace {

QString libraryText(char *text)
{
    return QString::fromUtf8(text).trimmed();
}

// The facts libserialport gathers from the system about a port: a USB
// adapter's product, manufacturer, ids and serial number.
SerialPortInfo libraryPortInfo(sp_port *port)
{
    SerialPortInfo info;
    info.name = QString::fromLocal8Bit(sp_get_port_name(port));
    info.path = info.name;
    info.displayName = info.name;
    info.description = info.name;
    if (sp_get_port_transport(port) != SP_TRANSPORT_USB)
        return info;
    const QString product = libraryText(sp_get_port_usb_product(port));
    if (!product.isEmpty()) {
        info.displayName = product;
        info.description = product;
    }
    info.manufacturer = libraryText(sp_get_port_usb_manufacturer(port));
    info.serialNumber = libraryText(sp_get_port_usb_serial(port));
    int vid = 0;
    int pid = 0;
    if (sp_get_port_usb_vid_pid(port, &vid, &pid) == SP_OK) {
        info.vid = vid;
        info.pid = pid;
        info.vidPid = usbIdText(vid, pid);
    }
    return info;
}

QList<SerialPortInfo> libraryPorts()
{
    QList<SerialPortInfo> ports;
    sp_port **list = nullptr;
    if (sp_list_ports(&list) != SP_OK)
        return ports;
    for (sp_port **entry = list; *entry; ++entry) {
        if (sp_get_port_name(*entry))
            ports.append(libraryPortInfo(*entry));
    }
    sp_free_port_list(list);
    return ports;
}

#ifdef Q_OS_WIN
constexpr int winQueryTimeoutMs = 6000;

// Runs the Plug and Play query and fills the details of `ports` from it; on
// a time-out or any failure the ports keep their bare names.
QFuture<PortScanResult> withWinDetails(QList<SerialPortInfo> ports);
#endif

} // namespace

QFuture<PortScanResult> scan()
{
    QList<SerialPortInfo> ports = libraryPorts();
#ifdef Q_OS_LINUX
    QFile consoles(QStringLiteral("/sys/class/tty/console/active"));
    if (consoles.open(QIODevice::ReadOnly))
        ports = withoutConsoles(std::move(ports), QString::fromLocal8Bit(consoles.readAll()));
#endif
#ifdef Q_OS_WIN
    if (!ports.isEmpty())
        return withWinDetails(std::move(ports));
#endif
    return QtFuture::makeReadyFuture(PortScanResult{std::move(ports), {}});
}

SerialPortInfo describePort(const QString &path)
{
    sp_port *port = nullptr;
    if (sp_get_port_by_name(path.toLocal8Bit().constData(), &port) != SP_OK)
        return portWithWinDetail(path, nullptr);
    SerialPortInfo info = libraryPortInfo(port);
    sp_free_port(port);
    // The user's spelling stays the key, whatever the library made of it.
    info.name = path;
    info.path = path;
    return info;
}

QList<SerialPortInfo> withoutConsoles(QList<SerialPortInfo> ports, const QString &activeConsoles)
{
    const QStringList names = activeConsoles.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    ports.removeIf([&names](const SerialPortInfo &port) {
        return std::any_of(names.begin(), names.end(),
                           [&port](const QString &name) { return port.name == QStringLiteral("/dev/") + name; });
    });
    return ports;
}

QHash<QString, WinPortDetail> parseWinPortDetails(const QString &output)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    static const QRegularExpression portInName(QStringLiteral("\\((COM\\d+)\\)"));
    static const QRegularExpression portWithBlanks(QStringLiteral("\\s*\\(COM\\d+\\)"));
    QHash<QString, WinPortDetail> details;
    for (const QString &line : output.split(lineBreak)) {
        const QStringList fields = line.split(u'|');
        if (fields.size() < 3)
            continue;
        const QString deviceName = fields.at(0).trimmed();
        const QRegularExpressionMatch port = portInName.match(deviceName);
        if (!port.hasMatch())
            continue;
        WinPortDetail detail;
        detail.description = QString(deviceName).remove(portWithBlanks).trimmed();
        detail.displayName = detail.description.isEmpty() ? port.captured(1) : detail.description;
        detail.manufacturer = fields.at(1).trimmed();
        detail.deviceId = fields.at(2).trimmed();
        details.insert(port.captured(1).toUpper(), detail);
    }
    return details;
}

SerialPortInfo portWithWinDetail(const QString &name, const WinPortDetail *detail)
{
    static const QRegularExpression usbIds(QStringLiteral("VID_([0-9A-F]{4}).*PID_([0-9A-F]{4})"),
                                           QRegularExpression::CaseInsensitiveOption);
    SerialPortInfo info;
    info.name = name;
    info.path = name;
    info.displayName = detail && !detail->displayName.isEmpty() ? detail->displayName : name;
    info.description = detail ? detail->description : info.displayName;
    info.manufacturer = detail ? detail->manufacturer : QString();
    const QRegularExpressionMatch ids = usbIds.match(detail ? detail->deviceId : QString());
    if (ids.hasMatch()) {
        info.vid = ids.captured(1).toInt(nullptr, 16);
        info.pid = ids.captured(2).toInt(nullptr, 16);
        info.vidPid = usbIdText(info.vid, info.pid);
    }
    return info;
}

#ifdef Q_OS_WIN
namespace {

QFuture<PortScanResult> withWinDetails(QList<SerialPortInfo> ports)
{
    auto promise = std::make_shared<QPromise<PortScanResult>>();
    promise->start();
    auto *query = new QProcess;
    // Called once, when the query ends, fails to start or runs out of time.
    auto deliver = [query, promise, ports] {
        query->disconnect();
        const auto details = parseWinPortDetails(QString::fromUtf8(query->readAllStandardOutput()));
        PortScanResult result;
        for (const SerialPortInfo &port : ports) {
            const auto row = details.constFind(port.name.toUpper());
            result.ports.append(portWithWinDetail(port.name, row == details.cend() ? nullptr : &*row));
        }
        promise->addResult(result);
        promise->finish();
        query->deleteLater();
    };
    QTimer::singleShot(winQueryTimeoutMs, query, [query] { query->kill(); });
    QObject::connect(query, &QProcess::finished, query, deliver);
    QObject::connect(query, &QProcess::errorOccurred, query, [deliver](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            deliver();
    });
    query->start(QStringLiteral("powershell"),
                 {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"),
                  QStringLiteral("Get-CimInstance Win32_PnPEntity | Where-Object { $_.Name -match '\\(COM\\d+\\)' } "
                                 "| ForEach-Object { $_.Name + '|' + $_.Manufacturer + '|' + $_.DeviceID }")});
    return promise->future();
}

} // namespace
#endif

} // namespace PortScanner
