#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// One raw advertising report handed over by the platform's advertising
// component.
struct AdvEvent {
    QString id; // the same identifier the BLE central reports
    int rssi = 0;
    QString name;
    int type = -1; // advertising PDU type, 0..4
    bool scanRsp = false;
    QByteArray adv;
    QByteArray rsp;

    friend bool operator==(const AdvEvent &, const AdvEvent &) = default;
};

// The native side of a method channel: answers a method call with a reply in
// the standard method codec's value types (null, bool, numbers, strings,
// lists, maps), or fails.
class MethodChannelHandler {
public:
    virtual ~MethodChannelHandler() = default;
    virtual QFuture<QVariant> invokeMethod(const QString &method) = 0;
};

// Client of the "quorvix/ble_adv" channel. The desktop has no native
// advertising component, so by default there is no handler: drain() yields
// nothing and clear() does nothing. Neither ever fails.
class BleAdvSource {
public:
    static inline const QString channelName = QStringLiteral("quorvix/ble_adv");

    void setHandler(std::shared_ptr<MethodChannelHandler> handler) { handler_ = std::move(handler); }

    // The reports collected since the previous drain or clear.
    QFuture<QList<AdvEvent>> drain() const;
    QFuture<void> clear() const;

    // The events of a "drain" reply; absent when any value has the wrong kind.
    static std::optional<QList<AdvEvent>> decodeDrainReply(const QVariant &reply);

private:
    std::shared_ptr<MethodChannelHandler> handler_;
};
