#pragma once

#include "model/records.h"
#include "transport/base_link.h"

#include <QDeadlineTimer>
#include <QPromise>
#include <QTimer>

#include <deque>
#include <memory>

class PortReader;
class QSocketNotifier;
class SerialPortIo;

// A system serial port, opened by name through libserialport. Pseudo-terminals
// (and links to them, such as socat's), which the library cannot open, go
// through termios instead, behind the same contract.
//
// Received bytes are read on a thread of the link's own as they come (an idle
// port costs nothing) and reach the session in chunks.
class SerialLink : public BaseLink {
    Q_OBJECT
public:
    static constexpr int writeTimeoutMs = 3000;

    SerialLink(QString portName, SerialParams params, QObject *parent = nullptr);
    ~SerialLink() override;

    QFuture<void> open() override;
    // Never waits: the bytes go out as the port takes them, after those of
    // earlier writes. A write that has not gone out whole writeTimeoutMs
    // after it was asked for fails, saying how much did.
    QFuture<void> write(const QByteArray &bytes) override;
    QFuture<void> close() override;
    QString label() const override;
    // What the queued writes have not yet handed to the port.
    qint64 bytesPending() const override;
    const QString &portName() const { return portName_; }

private:
    struct PendingWrite {
        QByteArray bytes;
        qint64 written = 0;
        QDeadlineTimer deadline;
        QPromise<void> done;
    };

    std::unique_ptr<SerialPortIo> openPort() const;
    void pumpWrites();
    void expireWrites();
    void finishWrite(std::exception_ptr error = {});

    const QString portName_;
    const SerialParams params_;
    std::unique_ptr<SerialPortIo> port_;
    std::unique_ptr<PortReader> reader_;
    // Oldest first; armed only while the port has refused bytes.
    std::deque<PendingWrite> writes_;
    QSocketNotifier *writable_ = nullptr;
    QTimer writeDeadline_;
};
