#include "host/port_list.h"

#include "probe/port_scanner.h"

#include <QEventLoop>
#include <QFutureWatcher>

#include <algorithm>
#include <cstdio>

QString portListText(const QList<SerialPortInfo> &ports)
{
    qsizetype pathWidth = 0;
    qsizetype descriptionWidth = 0;
    for (const SerialPortInfo &port : ports) {
        pathWidth = std::max(pathWidth, port.name.size());
        descriptionWidth = std::max(descriptionWidth, port.description.size());
    }
    QString text;
    for (const SerialPortInfo &port : ports) {
        QString line = port.name.leftJustified(pathWidth) + QStringLiteral("  ")
                       + port.description.leftJustified(descriptionWidth) + QStringLiteral("  ") + port.vidPid;
        text += line.trimmed() + u'\n';
    }
    return text;
}

int printPortList()
{
    QFuture<PortScanResult> scan = PortScanner::scan();
    if (!scan.isFinished()) {
        QFutureWatcher<PortScanResult> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(scan);
        if (!scan.isFinished())
            loop.exec();
    }
    const QList<SerialPortInfo> ports = scan.result().ports;
    if (ports.isEmpty())
        std::fputs("No serial ports found.\n", stderr);
    else
        std::fputs(portListText(ports).toLocal8Bit().constData(), stdout);
    return 0;
}
