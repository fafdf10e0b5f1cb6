#pragma once

#include "model/records.h"
#include "transport/base_link.h"

#include <memory>

class UsbSerialFacility;
class UsbSerialPort;

// A USB-to-serial adapter reached through the platform's USB serial facility,
// found by its vendor and product id. Without a facility (the desktop) it
// cannot open.
class UsbSerialLink : public BaseLink {
    Q_OBJECT
public:
    // `facility` is not owned and may be null.
    UsbSerialLink(int vid, int pid, SerialParams params, QString name, UsbSerialFacility *facility,
                  QObject *parent = nullptr);
    ~UsbSerialLink() override;

    QFuture<void> open() override;
    QFuture<void> write(const QByteArray &bytes) override;
    QFuture<void> close() override;
    QString label() const override;

private:
    void acquirePort();
    void releasePort();

    const int vid_;
    const int pid_;
    const SerialParams params_;
    const QString name_;
    UsbSerialFacility *const facility_;
    std::unique_ptr<UsbSerialPort> port_;
};
