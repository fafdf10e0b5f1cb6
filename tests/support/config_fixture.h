#pragma once

#include "config/config_file.h"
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

    s.settings.app.dark = false;
    s.settings.app.language = QStringLiteral("en");
    s.settings.app.autoSave = false;
    s.settings.app.showSourcePrefix = false;
    s.settings.app.maxLines = 50000;
    s.settings.app.logToFile = true;
    s.settings.app.logDir = QStringLiteral("/var/log/quorvix");

    s.settings.channel = ChannelKind::tcpServer;
    s.settings.serial = {QStringLiteral("ttyUSB1"), 9600, 7, 3, QStringLiteral("even"), QStringLiteral("rtscts"), false, true, 80};
    s.settings.serialChoice.selectedPort = QStringLiteral("ttyUSB2");
    s.settings.serialChoice.rootChecked = true;

    s.settings.network.host = QStringLiteral("127.0.0.2");
    s.settings.network.port = 7001;
    s.settings.network.timeoutMs = 1500;
    s.settings.network.heartbeat = true;
    s.settings.network.heartbeatMs = 2500;
    s.settings.network.localBind = QStringLiteral("127.0.0.1");
    s.settings.network.serverBind = QStringLiteral("127.0.0.1");
    s.settings.network.serverPort = 7002;
    s.settings.network.serverTarget = QStringLiteral("127.0.0.1:5000");
    s.settings.network.serverAutoAccept = false;
    s.settings.network.udpLocalPort = QStringLiteral("7003");
    s.settings.network.udpHost = QStringLiteral("127.0.0.3");
    s.settings.network.udpPort = 7004;
    s.settings.network.udpBroadcast = true;
    s.settings.network.udpMulticast = true;
    s.settings.network.udpGroup = QStringLiteral("239.1.2.3");
    s.settings.network.tcpReconnect = true;

    s.settings.ble.writeMode = BleWriteMode::withoutResponse;
    s.settings.ble.mtu = 247.5;
    s.settings.ble.mtuManual = true;
    s.settings.ble.autoReconnect = false;
    s.settings.ble.reconnectSeconds = 5;
    s.settings.ble.writeGapMs = 20;
    s.settings.ble.filterName = true;
    s.settings.ble.namePrefix = QStringLiteral("Tag");
    s.settings.ble.serviceFilter = QStringLiteral("FFE0");
    s.settings.ble.manufacturerFilter = QStringLiteral("004C");
    s.settings.ble.onlyConnectable = true;
    s.settings.ble.dedup = false;
    s.selectedDevice = BleDevice{QStringLiteral("AA:BB:CC:DD:EE:FF"), QStringLiteral("Tag")};
    s.txChar = BleChar{QStringLiteral("0000ffe1-0000-1000-8000-00805f9b34fb"), QStringLiteral("TX"), BleProp::write};
    s.rxChar = BleChar{QStringLiteral("0000ffe2-0000-1000-8000-00805f9b34fb"), QStringLiteral("RX"), BleProp::notify};

    s.settings.receive.clearOnReceive = true;
    s.settings.receive.hexView = true;
    s.settings.receive.mixedView = true;
    s.settings.receive.showTimestamp = false;
    s.settings.receive.delayedClear = true;
    s.settings.receive.delayedClearMs = 3000;
    s.settings.receive.rxCrc = CrcMode::crc16Modbus;
    s.settings.receive.rxCrcSwap = true;
    s.settings.receive.frameMarker = QStringLiteral("0D 0A");
    s.settings.receive.autoScroll = false;
    s.settings.receive.encoding = TextEncoding::gb18030;
    s.settings.receive.lineRows = true;
    s.settings.receive.plotShown = true;
    s.settings.receive.plotBeside = false;
    s.settings.receive.plotTimeAxis = true;
    s.settings.receive.plotWindow = 5000;
    s.settings.receive.plotXSeries = QStringLiteral("x");

    s.settings.send.hexSend = true;
    s.settings.send.timedSend = true;
    s.settings.send.intervalMs = 250;
    s.settings.send.lineEnding = LineEnding::crlf;
    s.settings.send.txCrc = CrcMode::crc32;
    s.settings.send.crcPlacement = CrcPlacement::insert;
    s.settings.send.crcOffset = 2;
    s.settings.send.txCrcSwap = true;
    s.settings.send.crcEditable = true;
    s.settings.send.sendText = QStringLiteral("say \"hi\" <&> 'x'\r\n\t温度");

    s.settings.quickCommands = {{QStringLiteral("复位"), QStringLiteral("AA 55"), true, true, 500}};
    s.settings.autoReplies = {{QStringLiteral("PING"), QStringLiteral("PONG!"), false, false, MatchMode::contains, false},
                              {QStringLiteral("01 03"), QStringLiteral("01 83 02"), true, true, MatchMode::equals, false, 250}};
    SequenceStep send{StepKind::send, QStringLiteral("AT+ID=${n:04X}\\r\\n")};
    SequenceStep expect{StepKind::expect, QStringLiteral("^OK"), false, MatchMode::regex, 500, FailAction::jump, 3};
    SequenceStep add{StepKind::addVar};
    add.variable = QStringLiteral("n");
    add.value = 2;
    SequenceStep repeat{StepKind::repeat};
    repeat.times = 0;
    s.settings.sequences = {{QStringLiteral("上电"), {send, expect, add, repeat}}, {QStringLiteral("空"), {}}};
}

// config.xml as the session would save it now.
inline QString savedXml(const AppState &s)
{
    return ConfigStore::buildXml(s.settingsToSave(), s.clock());
}
