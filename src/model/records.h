#pragma once

#include "model/enums.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Value records exchanged between the subsystems. A change builds a new value
// (a copy with fields replaced) and stores it in the session.

struct SerialParams {
    QString port;
    int baud = 115200;
    int dataBits = 8;
    int stopBits = 1; // 3 means one and a half
    QString parity = QStringLiteral("none");
    QString flow = QStringLiteral("none");
    bool dtr = true;
    bool rts = false;
    int readTimeoutMs = 50;

    // "115200 8N1", "9600 7E1.5".
    QString summary() const;

    friend bool operator==(const SerialParams &, const SerialParams &) = default;
};

struct LogLine {
    QDateTime time;
    LogDir dir = LogDir::sys;
    std::optional<QString> source;
    std::optional<QByteArray> data;
    std::optional<QString> text;
    // How a frame definition or a protocol cut a received row: a whole frame,
    // or bytes that made none (skipped before a frame, a frame whose rest
    // never came, more bytes than any frame may have).
    enum class Cut { frame, skipped, unfinished, oversized };
    std::optional<Cut> cut = {};
    // What a frame says: its fields ("temp=23.5 °C  rpm=1200") or its
    // protocol message.
    QString meaning = {};
    // The verdict of the frame's own checksum, where it carries one.
    std::optional<bool> checksumOk = {};
    // A received frame that answered a send: the milliseconds from the end of
    // the send to the frame's first byte, to 0.1 ms.
    std::optional<double> replyMs = {};
    // When the row happened on Stamp's clock: for a received row, when the
    // read that brought its last byte (a line's end, a frame's last byte) was
    // made; for any other row, when it was logged. Rows of different
    // sessions are ordered by it; `time` stays what the session's log shows.
    qint64 stamp = 0;

    QString timeText() const; // 09:05:07.042
    QString toHex() const;    // "0A FF"
};

struct QuickCommand {
    QString name;
    QString data;
    bool hex = false;
    bool loop = false;
    int intervalMs = 1000;

    friend bool operator==(const QuickCommand &, const QuickCommand &) = default;
};

// With `hexMatch`, `match` is hex bytes where "??" stands for any byte (the
// regular expression mode reads it as text all the same). With `regex`, the
// reply's \1..\9 are the groups the expression captured.
struct AutoReplyRule {
    QString match;
    QString reply;
    bool hexMatch = false;
    bool hexReply = false;
    MatchMode mode = MatchMode::equals;
    bool enabled = true;
    // The reply waits this long after the frame that triggered it.
    int delayMs = 0;

    AutoReplyRule copyWith(bool enabledValue) const;

    friend bool operator==(const AutoReplyRule &, const AutoReplyRule &) = default;
};

// Fields a BleDevice update may carry. `rssi` is always given; every other
// field replaces the stored one only when present.
struct BleDeviceChanges {
    int rssi = 0;
    std::optional<QString> name;
    std::optional<QString> rawName;
    std::optional<QStringList> services;
    std::optional<QMap<int, QByteArray>> manufacturerData;
    std::optional<QMap<QString, QByteArray>> serviceData;
    std::optional<QByteArray> advData;
    std::optional<QByteArray> scanRspData;
    std::optional<int> advType;
};

struct BleDevice {
    QString id;
    QString name;
    int rssi = 0;
    QStringList services;
    bool connectable = false;
    std::optional<QString> rawName;
    QMap<int, QByteArray> manufacturerData;
    QMap<QString, QByteArray> serviceData;
    QByteArray advData;
    QByteArray scanRspData;
    std::optional<int> advType;

    // `id` and `connectable` always stay those of this record.
    BleDevice copyWith(const BleDeviceChanges &changes) const;

    friend bool operator==(const BleDevice &, const BleDevice &) = default;
};

// The upper-cased UUID, or its 16-bit number (e.g. FFE0) for a UUID on the
// Bluetooth base.
QString shortUuid(const QString &uuid);

struct BleChar {
    QString uuid;
    QString name;
    BleProps props;

    QString shortUuid() const { return ::shortUuid(uuid); }
    bool canNotify() const { return props.testAnyFlags(BleProp::notify | BleProp::indicate); }
    bool canWrite() const { return props.testAnyFlags(BleProp::write | BleProp::writeNoResponse); }

    friend bool operator==(const BleChar &, const BleChar &) = default;
};

struct BleService {
    QString uuid;
    QString name;
    QList<BleChar> chars;

    QString shortUuid() const { return ::shortUuid(uuid); }

    friend bool operator==(const BleService &, const BleService &) = default;
};

struct CrcResult {
    QByteArray bytes; // in the order they are sent

    QString hexText() const; // "0x1234"

    friend bool operator==(const CrcResult &, const CrcResult &) = default;
};

// One client of the TCP server link, as a snapshot.
struct ClientInfo {
    QString peer; // "address:port"
    QDateTime since;
    qint64 rxBytes = 0;
    qint64 txBytes = 0;

    friend bool operator==(const ClientInfo &, const ClientInfo &) = default;
};

// One serial port the user can pick.
struct SerialPortInfo {
    QString name; // the key: what `selectedPort` holds
    QString displayName;
    PortSource source = PortSource::system;
    bool available = true;
    QString description;
    QString manufacturer;
    QString serialNumber;
    QString vidPid; // "1A86:7523" or empty
    QString path;
    int vid = 0;
    int pid = 0;

    friend bool operator==(const SerialPortInfo &, const SerialPortInfo &) = default;
};

// One IPv4 address of a local interface.
struct NetIface {
    QString name;
    QString address;

    friend bool operator==(const NetIface &, const NetIface &) = default;
};
