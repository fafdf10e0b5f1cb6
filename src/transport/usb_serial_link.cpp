#include "transport/usb_serial_link.h"

#include "model/errors.h"
#include "model/futures.h"
#include "transport/serial_settings.h"
#include "transport/usb_serial_facility.h"

#include <algorithm>

UsbSerialLink::UsbSerialLink(int vid, int pid, SerialParams params, QString name, UsbSerialFacility *facility,
                             QObject *parent)
    : BaseLink(parent), vid_(vid), pid_(pid), params_(std::move(params)), name_(std::move(name)),
      facility_(facility)
{
}

UsbSerialLink::~UsbSerialLink()
{
    releasePort();
}

QString UsbSerialLink::label() const
{
    return serialLabel(name_.isEmpty() ? QStringLiteral("USB ") + usbIdText(vid_, pid_) : name_, params_);
}

QFuture<void> UsbSerialLink::open()
{
    emitState(LinkState::opening);
    try {
        acquirePort();
    } catch (...) {
        releasePort();
        emitState(LinkState::failed);
        return failedFuture(std::current_exception());
    }
    // Errors and the end of the input are not watched: an unplugged adapter
    // simply goes quiet.
    connect(port_.get(), &UsbSerialPort::received, this, [this](const QByteArray &chunk) { emitData(chunk); });
    emitState(LinkState::open);
    return readyFuture();
}

void UsbSerialLink::acquirePort()
{
    if (!facility_)
        throw UnsupportedError(tr("USB 串口仅在 Android 上可用"));
    const QList<UsbDeviceInfo> devices = facility_->listDevices();
    const auto device = std::find_if(devices.begin(), devices.end(),
                                     [this](const UsbDeviceInfo &d) { return d.vid == vid_ && d.pid == pid_; });
    if (device == devices.end())
        throw StateError(tr("未找到 USB 设备 ") + usbIdText(vid_, pid_));
    std::unique_ptr<UsbSerialPort> candidate = facility_->createPort(*device);
    if (!candidate)
        throw StateError(tr("无法创建 USB 串口句柄"));
    if (!candidate->open())
        throw StateError(tr("USB 串口打开失败"));
    port_ = std::move(candidate);
    port_->setParameters(params_.baud, params_.dataBits, params_.stopBits, parityCode(params_.parity));
    port_->setDtr(params_.dtr);
    port_->setRts(params_.rts);
}

void UsbSerialLink::releasePort()
{
    if (!port_)
        return;
    port_->disconnect(this);
    try {
        port_->close();
    } catch (...) {
        // Closing never fails for the caller.
    }
    port_.reset();
}

QFuture<void> UsbSerialLink::write(const QByteArray &bytes)
{
    if (!port_)
        return failedFuture(StateError(tr("USB 串口未打开")));
    return port_->write(bytes);
}

QFuture<void> UsbSerialLink::close()
{
    releasePort();
    emitState(LinkState::closed);
    disposeControllers();
    return readyFuture();
}
