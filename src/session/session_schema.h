#pragma once

#include "config/config_schema.h"
#include "session/app_state.h"

#include <array>

// Which config.xml attribute stores which of the session's own fields, in the
// order the writer puts them. Elements with attributes of their own encoding
// (the theme, the BLE choices, the lists) add those around these tables.
namespace ConfigSchema {

inline constexpr Attribute<AppState> app[] = {
    {"language", &AppState::language},       {"autoSave", &AppState::autoSave},
    {"showSourcePrefix", &AppState::showSourcePrefix}, {"maxLines", &AppState::maxLines},
    {"logToFile", &AppState::logToFile},     {"logDir", &AppState::logDir},
};

inline constexpr Attribute<AppState> session[] = {
    {"channel", &AppState::channel},
};

// Written after the serial parameters, in the same element.
inline constexpr Attribute<AppState> serialChoice[] = {
    {"selectedPort", &AppState::selectedPort},
    {"rootChecked", &AppState::rootChecked},
};

inline constexpr Attribute<AppState> tcp[] = {
    {"host", &AppState::host},
    {"port", &AppState::port},
    {"timeoutMs", &AppState::timeoutMs},
    {"heartbeat", &AppState::heartbeat},
    {"heartbeatMs", &AppState::heartbeatMs},
    {"localBind", &AppState::localBind},
    {"serverBind", &AppState::serverBind},
    {"serverPort", &AppState::serverPort},
    {"serverTarget", &AppState::serverTarget},
    {"serverAutoAccept", &AppState::serverAutoAccept},
    {"udpLocalPort", &AppState::udpLocalPort},
    {"udpHost", &AppState::udpHost},
    {"udpPort", &AppState::udpPort},
    {"udpBroadcast", &AppState::udpBroadcast},
    {"udpMulticast", &AppState::udpMulticast},
    {"udpGroup", &AppState::udpGroup},
    {"tcpReconnect", &AppState::tcpReconnect},
};

inline constexpr Attribute<AppState> ble[] = {
    {"writeMode", &AppState::writeMode},
    {"mtu", &AppState::mtu},
    {"mtuManual", &AppState::mtuManual},
    {"autoReconnect", &AppState::autoReconnect},
    {"reconnectSeconds", &AppState::reconnectSeconds},
    {"writeGapMs", &AppState::writeGapMs},
    {"filterName", &AppState::filterName},
    {"namePrefix", &AppState::namePrefix},
    {"serviceFilter", &AppState::serviceFilter},
    {"manufacturerFilter", &AppState::manufacturerFilter},
    {"onlyConnectable", &AppState::onlyConnectable},
    {"dedup", &AppState::dedup},
};

inline constexpr Attribute<AppState> receive[] = {
    {"clearOnReceive", &AppState::clearOnReceive},
    {"hexView", &AppState::hexView},
    {"mixedView", &AppState::mixedView},
    {"showTimestamp", &AppState::showTimestamp},
    {"delayedClear", &AppState::delayedClear},
    {"delayedClearMs", &AppState::delayedClearMs},
    {"crc", &AppState::rxCrc},
    {"crcSwap", &AppState::rxCrcSwap},
    {"frameMarker", &AppState::frameMarker},
    {"autoScroll", &AppState::autoScroll},
    {"encoding", &AppState::encoding},
    {"lineRows", &AppState::lineRows},
    {"plotShown", &AppState::plotShown},
    {"plotBeside", &AppState::plotBeside},
    {"plotTimeAxis", &AppState::plotTimeAxis},
    {"plotWindow", &AppState::plotWindow},
};

inline constexpr Attribute<AppState> send[] = {
    {"hexSend", &AppState::hexSend},
    {"timedSend", &AppState::timedSend},
    {"intervalMs", &AppState::intervalMs},
    {"lineEnding", &AppState::lineEnding},
    {"crc", &AppState::txCrc},
    {"crcPlacement", &AppState::crcPlacement},
    {"crcOffset", &AppState::crcOffset},
    {"crcSwap", &AppState::txCrcSwap},
    {"crcEditable", &AppState::crcEditable},
    {"text", &AppState::sendText},
};

// The session's own plain attributes, all sections together.
inline constexpr std::array<Table<AppState>, 7> sessionTables{app, session, serialChoice, tcp, ble, receive, send};

} // namespace ConfigSchema
