#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

class FakeBluezObjects;

// BlueZ as the platform's Bluetooth stack shows it over D-Bus, served on a
// private bus that this process starts, so that Qt Bluetooth's real BlueZ
// backend runs against devices a test describes. Construct it before anything
// touches Qt Bluetooth or the system bus: it points both at the private bus.
//
// The objects live on a thread of their own because Qt's backend waits
// synchronously for some answers on the thread that asked.
class FakeBluez {
public:
    struct Characteristic {
        QString uuid;
        QStringList flags; // as BlueZ spells them: "read", "write", "write-without-response", "notify", ...
    };
    struct Service {
        QString uuid;
        QList<Characteristic> characteristics;
    };
    struct Device {
        QString address; // upper case, colon separated
        QString name;    // empty: the device sent none
        QList<Service> services;
    };
    struct Write {
        QString charUuid;
        QByteArray bytes;
        bool withoutResponse = false;
    };

    FakeBluez();
    ~FakeBluez();

    // False when no private bus could be started; why is in error().
    bool isRunning() const { return !objects_.isNull() && error_.isEmpty(); }
    QString error() const { return error_; }

    void addDevice(const Device &device);

    // --- knobs ------------------------------------------------------------------
    // Every knob back to a well-behaved device, and the records emptied.
    void reset();
    // The next `count` connects fail with this BlueZ error message.
    void failConnects(int count, const QString &message);
    // Connected, but the services are never reported resolved.
    void neverResolveServices(bool never);
    // Acknowledged writes are answered after this long (0: at once); they
    // reach the device with the answer, and not at all when the device
    // disconnects first.
    void delayWriteReplies(int ms);
    // Writes are refused with this BlueZ error message (empty: accepted).
    void refuseWrites(const QString &message);
    // The device drops the connection when asked to start notifying.
    void dropOnStartNotify(bool drop);
    // The device drops the connection this long after its services resolve
    // (negative: it stays).
    void dropAfterResolve(int ms);
    // Requests to start notifying are never answered.
    void holdStartNotify(bool hold);
    // The object listing is answered this long after it is asked for, with
    // the objects as they were when asked.
    void delayObjectListing(int ms);
    // A daemon that answers nothing; turned off, it answers what it held.
    void setSilent(bool silent);

    // --- playing the device -----------------------------------------------------
    void drop(const QString &address);
    void notify(const QString &address, const QString &charUuid, const QByteArray &value);

    // --- what the central asked -------------------------------------------------
    int connectCalls() const;
    int disconnectCalls() const;
    bool isConnected(const QString &address) const;
    bool isDiscovering() const;
    // Writes the device received, in order.
    QList<Write> writes() const;

private:
    // Runs `work` on the objects' thread and waits for it.
    void onObjects(const std::function<void(FakeBluezObjects &)> &work) const;

    QTemporaryDir dir_;
    QProcess daemon_;
    QString error_;
    QThread thread_;
    QPointer<FakeBluezObjects> objects_;
};
