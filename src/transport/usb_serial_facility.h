#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// One attached USB device as the platform's USB serial facility lists it.
struct UsbDeviceInfo {
    int vid = 0;
    int pid = 0;
    QString name;

    friend bool operator==(const UsbDeviceInfo &, const UsbDeviceInfo &) = default;
};

// "1A86:7523": vendor and product id as four upper-case hex digits each.
QString usbIdText(int vid, int pid);

// A serial port on a USB adapter, as the platform's facility drives it.
// Parity and stop bits arrive as the codes SerialParams stores (stop bits 1,
// 2, 3 for one and a half; parity 0 none, 1 odd, 2 even, 3 mark, 4 space).
class UsbSerialPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool open() = 0;
    virtual void setParameters(int baud, int dataBits, int stopBits, int parity) = 0;
    virtual void setDtr(bool on) = 0;
    virtual void setRts(bool on) = 0;
    // Completes when the bytes are handed over.
    virtual QFuture<void> write(const QByteArray &bytes) = 0;
    virtual void close() = 0;

Q_SIGNALS:
    void received(const QByteArray &chunk);
};

// The platform's access to USB-to-serial adapters (USB OTG on Android). The
// desktop has none.
class UsbSerialFacility {
public:
    virtual ~UsbSerialFacility() = default;

    virtual QList<UsbDeviceInfo> listDevices() = 0;
    // Nothing when the device has no usable serial interface.
    virtual std::unique_ptr<UsbSerialPort> createPort(const UsbDeviceInfo &device) = 0;
};
