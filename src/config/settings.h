#pragma once

#include "model/enums.h"
#include "model/records.h"
#include "model/sequence.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>

// Every setting config.xml stores, as one plain value: what a file reads into
// and is written from, what a session holds and what a reset returns to.
struct Settings {
    Q_DECLARE_TR_FUNCTIONS(Settings)

public:
    struct App {
        // The shortest log the settings offer; a stored value below it is raised to it.
        static constexpr int minMaxLines = 5000;

        bool dark = true;
        // Empty until the user chooses: the system's language.
        QString language;
        bool autoSave = true;
        bool showSourcePrefix = true;
        int maxLines = 20000;
        bool logToFile = false;
        // Empty: ConfigStore::defaultLogDir().
        QString logDir;
        friend bool operator==(const App &, const App &) = default;
    };

    // The serial port chosen in the list, written beside the port parameters.
    struct SerialChoice {
        QString selectedPort;
        bool rootChecked = false;
        friend bool operator==(const SerialChoice &, const SerialChoice &) = default;
    };

    // TCP client, TCP server and UDP.
    struct Network {
        QString host = QStringLiteral("192.168.1.10");
        int port = 9000;
        int timeoutMs = 5000;
        bool heartbeat = false;
        int heartbeatMs = 10000;
        QString localBind;
        QString serverBind = QStringLiteral("0.0.0.0");
        int serverPort = 8080;
        QString serverTarget = QStringLiteral("ALL");
        bool serverAutoAccept = true;
        QString udpLocalPort = QStringLiteral("0");
        QString udpHost = QStringLiteral("192.168.1.10");
        int udpPort = 9000;
        bool udpBroadcast = false;
        bool udpMulticast = false;
        QString udpGroup = QStringLiteral("239.255.0.1");
        // A TCP client connection that drops is opened again by itself.
        bool tcpReconnect = false;
        friend bool operator==(const Network &, const Network &) = default;
    };

    struct Ble {
        bool filterName = false;
        QString namePrefix = QStringLiteral("Z");
        QString serviceFilter;
        QString manufacturerFilter;
        bool onlyConnectable = false;
        bool dedup = true;
        bool autoReconnect = true;
        int reconnectSeconds = 2;
        BleWriteMode writeMode = BleWriteMode::automatic;
        int writeGapMs = 10;
        double mtu = 23.0;
        bool mtuManual = false;
        // The device and characteristics last chosen: a device id and uuids.
        // A reset keeps them.
        QString lastDevice;
        QString txChar;
        QString rxChar;
        friend bool operator==(const Ble &, const Ble &) = default;
    };

    struct Receive {
        bool clearOnReceive = false;
        bool hexView = false;
        bool mixedView = false;
        bool showTimestamp = true;
        bool delayedClear = false;
        int delayedClearMs = 2000;
        CrcMode rxCrc = CrcMode::none;
        bool rxCrcSwap = false;
        QString frameMarker;
        bool autoScroll = true;
        // How received bytes read as text and how sent text becomes bytes.
        TextEncoding encoding = TextEncoding::utf8;
        // A received frame also closes after each line feed: one row per line.
        bool lineRows = false;
        // The plot of received numbers: shown or not, beside the log or in its
        // place, x as receive time or as sample number, points kept per series.
        bool plotShown = false;
        bool plotBeside = true;
        bool plotTimeAxis = false;
        int plotWindow = 2000;
        // The series drawn as the x axis of the others; empty for time or sample.
        QString plotXSeries;
        friend bool operator==(const Receive &, const Receive &) = default;
    };

    struct Send {
        bool hexSend = false;
        bool timedSend = false;
        int intervalMs = 1000;
        LineEnding lineEnding = LineEnding::none;
        CrcMode txCrc = CrcMode::none;
        CrcPlacement crcPlacement = CrcPlacement::append;
        int crcOffset = 0;
        bool txCrcSwap = false;
        bool crcEditable = false;
        QString sendText;
        friend bool operator==(const Send &, const Send &) = default;
    };

    static QList<QuickCommand> defaultQuickCommands();
    // The same list with its names put by `nameIn` (given each name's
    // source text) into a language other than the one in use.
    static QList<QuickCommand> defaultQuickCommands(const std::function<QString(const char *)> &nameIn);
    static QList<AutoReplyRule> defaultAutoReplies();

    App app;
    ChannelKind channel = ChannelKind::serial;
    SerialParams serial;
    SerialChoice serialChoice;
    Network network;
    Ble ble;
    Receive receive;
    Send send;
    QList<QuickCommand> quickCommands = defaultQuickCommands();
    QList<AutoReplyRule> autoReplies = defaultAutoReplies();
    // Named step lists, run by the sequence runner.
    QList<Sequence> sequences;

    friend bool operator==(const Settings &, const Settings &) = default;
};
