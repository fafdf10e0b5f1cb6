#pragma once

#include "model/enums.h"
#include "model/stamp.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>

// One byte channel (serial port, TCP client, TCP server, UDP). The session
// builds a link, connects to both signals, opens it, writes to it and closes
// it; a link is never opened twice.
//
// Both signals are delivered through the event loop, never from inside the
// call that emitted them, and nothing is emitted once the link has closed.
class BaseLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Emits opening, acquires the transport, emits open. On failure releases
    // what it acquired, emits failed and fails with the reason.
    virtual QFuture<void> open() = 0;
    // Completes when the transport has taken the bytes.
    virtual QFuture<void> write(const QByteArray &bytes) = 0;
    // Writes to the one peer named as dataReceived() names it (an answer to
    // what that peer sent); a link with a single peer writes as write() does.
    virtual QFuture<void> writeTo(const QString &peer, const QByteArray &bytes);
    // Releases the transport, emits closed and goes quiet. Never fails.
    virtual QFuture<void> close() = 0;
    // Names the endpoint in log lines.
    virtual QString label() const = 0;
    // Bytes written and not yet handed to the system or the device: a writer
    // that must not pile bytes up in the link waits while this is high, and
    // backlogReduced() tells it when to look again.
    virtual qint64 bytesPending() const;
    // Whether a write now has anyone to go to (a server may have no client,
    // or not the one its writes are meant for).
    virtual bool hasPeer() const;

Q_SIGNALS:
    // `sender` is the peer's "address:port" where the link knows several
    // peers (TCP server, UDP); empty otherwise. `reads` stamps the chunk
    // where the link reads on a thread of its own (serial ports).
    void dataReceived(const QByteArray &chunk, const QString &sender, const ChunkReads &reads);
    void stateChanged(LinkState state);
    // Something the user should hear about that changes neither the data
    // nor the link's state (a client dropped, a pause in accepting).
    void noticed(const QString &text);
    // Some of bytesPending() went out, or a peer that held it back left.
    // Posted, and at most one at a time, so a flood of small flushes costs
    // one wake-up per turn of the event loop.
    void backlogReduced();

protected:
    void emitData(const QByteArray &chunk, const QString &sender = {}, const ChunkReads &reads = {});
    void emitState(LinkState state);
    void emitNotice(const QString &text);
    void emitBacklogReduced();
    void disposeControllers() { disposed_ = true; }
    bool isDisposed() const { return disposed_; }

private:
    bool disposed_ = false;
    bool backlogReducedPosted_ = false;
};
