#pragma once

#include "model/records.h"
#include "transport/base_link.h"

#include <memory>

class QSocketNotifier;
class SerialPortIo;

// A system serial port, opened by name through libserialport. Pseudo-terminals
// (and links to them, such as socat's), which the library cannot open, go
// through termios instead, behind the same contract.
//
// Received bytes are read when the port's descriptor turns readable:
// everything waiting becomes one chunk, and an idle port costs nothing.
class SerialLink : public BaseLink {
    Q_OBJECT
public:
    static constexpr int writeTimeoutMs = 3000;

    SerialLink(QString portName, SerialParams params, QObject *parent = nullptr);
    ~SerialLink() override;

    QFuture<void> open() override;
    // Blocks for at most writeTimeoutMs.
    QFuture<void> write(const QByteArray &bytes) override;
    QFuture<void> close() override;
    QString label() const override;

private:
    std::unique_ptr<SerialPortIo> openPort() const;
    void drain();
    void stopPolling();

    const QString portName_;
    const SerialParams params_;
    std::unique_ptr<SerialPortIo> port_;
    QSocketNotifier *readable_ = nullptr;
};
