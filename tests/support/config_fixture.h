#pragma once

#include "session/app_state.h"


// The clock of sessions whose saved file is compared byte for byte.
inline QDateTime fixedSaveTime()
{
    return QDateTime(QDate(2024, 5, 1), QTime(9, 30, 15, 123));
}

// Every setting config.xml stores, away from its start value; texts carry
// characters XML must escape.
inline void customiseEverySetting(AppState &s)
{
    s.clock = fixedSaveTime;

    s.dark = false;
    s.language = QStringLiteral("en");
    s.autoSave = false;
    s.showSourcePrefix = false;
    s.maxLines = 50000;
    s.logToFile = true;
    s.logDir = QStringLiteral("/var/log/quorvix");

    s.channel = ChannelKind::tcpServer;
    s.serial = {QStringLiteral("ttyUSB1"), 9600, 7, 3, QStringLiteral("even"), QStringLiteral("rtscts"), false, true, 80};
    s.selectedPort = QStringLiteral("ttyUSB2");
    s.rootChecked = true;

    s.host = QStringLiteral("127.0.0.2");
    s.port = 7001;
    s.timeoutMs = 1500;
    s.heartbeat = true;
    s.heartbeatMs = 2500;
    s.localBind = QStringLiteral("127.0.0.1");
    s.serverBind = QStringLiteral("127.0.0.1");
    s.serverPort = 7002;
    s.serverTarget = QStringLiteral("127.0.0.1:5000");
    s.serverAutoAccept = false;
    s.udpLocalPort = QStringLiteral("7003");
    s.udpHost = QStringLiteral("127.0.0.3");
    s.udpPort = 7004;
    s.udpBroadcast = true;
    s.udpMulticast = true;
    s.udpGroup = QStringLiteral("239.1.2.3");
    s.tcpReconnect = true;

    s.writeMode = BleWriteMode::withoutResponse;
    s.mtu = 247.5;
    s.mtuManual = true;
    s.autoReconnect = false;
    s.reconnectSeconds = 5;
    s.writeGapMs = 20;
    s.filterName = true;
    s.namePrefix = QStringLiteral("Tag");
    s.serviceFilter = QStringLiteral("FFE0");
    s.manufacturerFilter = QStringLiteral("004C");
    s.onlyConnectable = true;
    s.dedup = false;
    s.selectedDevice = BleDevice{QStringLiteral("AA:BB:CC:DD:EE:FF"), QStringLiteral("Tag")};
    s.txChar = BleChar{QStringLiteral("0000ffe1-0000-1000-8000-00805f9b34fb"), QStringLiteral("TX"), BleProp::write};
    s.rxChar = BleChar{QStringLiteral("0000ffe2-0000-1000-8000-00805f9b34fb"), QStringLiteral("RX"), BleProp::notify};

    s.clearOnReceive = true;
    s.hexView = true;
    s.mixedView = true;
    s.showTimestamp = false;
    s.delayedClear = true;
    s.delayedClearMs = 3000;
    s.rxCrc = CrcMode::crc16Modbus;
    s.rxCrcSwap = true;
    s.frameMarker = QStringLiteral("0D 0A");
    s.autoScroll = false;
    s.encoding = TextEncoding::gb18030;
    s.lineRows = true;
    s.plotShown = true;
    s.plotBeside = false;
    s.plotTimeAxis = true;
    s.plotWindow = 5000;

    s.hexSend = true;
    s.timedSend = true;
    s.intervalMs = 250;
    s.lineEnding = LineEnding::crlf;
    s.txCrc = CrcMode::crc32;
    s.crcPlacement = CrcPlacement::insert;
    s.crcOffset = 2;
    s.txCrcSwap = true;
    s.crcEditable = true;
    s.sendText = QStringLiteral("say \"hi\" <&> 'x'\r\n\t温度");

    s.quickCommands = {{QStringLiteral("复位"), QStringLiteral("AA 55"), true, true, 500}};
    s.autoReplies = {{QStringLiteral("PING"), QStringLiteral("PONG!"), false, false, MatchMode::contains, false},
                     {QStringLiteral("01 03"), QStringLiteral("01 83 02"), true, true, MatchMode::equals, false, 250}};
    SequenceStep send{StepKind::send, QStringLiteral("AT+ID=${n:04X}\\r\\n")};
    SequenceStep expect{StepKind::expect, QStringLiteral("^OK"), false, MatchMode::regex, 500, FailAction::jump, 3};
    SequenceStep add{StepKind::addVar};
    add.variable = QStringLiteral("n");
    add.value = 2;
    SequenceStep repeat{StepKind::repeat};
    repeat.times = 0;
    s.sequences = {{QStringLiteral("上电"), {send, expect, add, repeat}}, {QStringLiteral("空"), {}}};
}
