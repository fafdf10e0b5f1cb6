#pragma once

#include "model/futures.h"
#include "transport/usb_serial_facility.h"

#include <QStringList>

// A USB serial facility with scripted devices; every port it creates writes
// what happens to it into the shared `calls` journal.
class FakeUsbPort : public UsbSerialPort {
public:
    FakeUsbPort(QString device, bool opens, QStringList &calls) : device_(std::move(device)), opens_(opens), calls_(calls) {}

    bool open() override
    {
        calls_ << QStringLiteral("open ") + device_;
        return opens_;
    }
    void setParameters(int baud, int dataBits, int stopBits, int parity) override
    {
        calls_ << QStringLiteral("parameters %1 %2 %3 %4").arg(baud).arg(dataBits).arg(stopBits).arg(parity);
    }
    void setDtr(bool on) override { calls_ << QStringLiteral("dtr %1").arg(on); }
    void setRts(bool on) override { calls_ << QStringLiteral("rts %1").arg(on); }
    QFuture<void> write(const QByteArray &bytes) override
    {
        calls_ << QStringLiteral("write ") + QString::fromLatin1(bytes);
        return readyFuture();
    }
    void close() override { calls_ << QStringLiteral("close ") + device_; }

    void deliver(const QByteArray &chunk) { Q_EMIT received(chunk); }

private:
    QString device_;
    bool opens_;
    QStringList &calls_;
};

class FakeUsbFacility : public UsbSerialFacility {
public:
    QList<UsbDeviceInfo> devices;
    QStringList withoutSerialPort; // device names whose port cannot be created
    QStringList refusingToOpen;    // device names whose port does not open
    QStringList calls;
    FakeUsbPort *lastPort = nullptr;

    QList<UsbDeviceInfo> listDevices() override { return devices; }
    std::unique_ptr<UsbSerialPort> createPort(const UsbDeviceInfo &device) override
    {
        calls << QStringLiteral("create ") + device.name;
        if (withoutSerialPort.contains(device.name))
            return nullptr;
        auto port = std::make_unique<FakeUsbPort>(device.name, !refusingToOpen.contains(device.name), calls);
        lastPort = port.get();
        return port;
    }
};
