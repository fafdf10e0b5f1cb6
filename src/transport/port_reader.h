#pragma once

#include "model/stamp.h"

#include <QByteArray>
#include <QObject>

#include <condition_variable>
#include <mutex>
#include <thread>

class SerialPortIo;

// Reads an open port on a thread of its own and hands the bytes to the thread
// that made the reader. The system keeps only a few kilobytes of a serial
// device's input; read here, they wait in memory while that thread is busy
// (painting, a dialog), so a flood is neither slowed nor dropped by it.
// While maxWaiting bytes wait to be taken it reads no more: the bytes then
// stay in the system, and the device's flow control can hold it back.
// Each read is stamped here as it is made, so bytes taken late still tell
// when they came.
class PortReader : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxWaiting = 4 * 1024 * 1024;
    // At most this much is handed over in one turn of the owner's event loop.
    static constexpr qsizetype handBytes = 256 * 1024;

    // Starts reading `port`, which must outlive the reader. Throws when the
    // system has no room for the reader's thread or its wake-up descriptor.
    explicit PortReader(SerialPortIo &port, QObject *parent = nullptr);
    // Stops reading and waits for the thread: the port may be closed after.
    ~PortReader() override;

Q_SIGNALS:
    void received(const QByteArray &bytes, const ChunkReads &reads);
    // The device went away (unplugged, the far end of a pseudo-terminal
    // closed) or failed. Sent once, after every byte read before it.
    void ended();

private:
    void run();
    void hand(const QByteArray &bytes, const ChunkReads &reads, bool end);
    void deliver();
    // The reads of the first `count` waiting bytes, which are handed over now.
    ChunkReads takeReads(qsizetype count);

    SerialPortIo &port_;
    int wake_;
    std::mutex mutex_;
    std::condition_variable taken_;
    QByteArray waiting_;
    ChunkReads waitingReads_; // offsets within waiting_
    bool ended_ = false;
    bool delivering_ = false; // a delivery is posted to the owner's thread
    bool stopping_ = false;
    std::thread thread_;
};
