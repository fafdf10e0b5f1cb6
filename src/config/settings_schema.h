#pragma once

#include "config/config_schema.h"
#include "config/settings.h"

// Which config.xml attribute stores which setting, in the order the writer
// puts them. Elements with attributes of their own encoding (the theme, the
// BLE choices, the lists) add those around these tables.
namespace ConfigSchema {

inline constexpr Attribute<Settings::App> app[] = {
    {"language", &Settings::App::language},       {"autoSave", &Settings::App::autoSave},
    {"showSourcePrefix", &Settings::App::showSourcePrefix}, {"maxLines", &Settings::App::maxLines},
    {"logToFile", &Settings::App::logToFile},     {"logDir", &Settings::App::logDir},
};

inline constexpr Attribute<Settings> session[] = {
    {"channel", &Settings::channel},
};

// Written after the serial parameters, in the same element.
inline constexpr Attribute<Settings::SerialChoice> serialChoice[] = {
    {"selectedPort", &Settings::SerialChoice::selectedPort},
    {"rootChecked", &Settings::SerialChoice::rootChecked},
};

inline constexpr Attribute<Settings::Network> tcp[] = {
    {"host", &Settings::Network::host},
    {"port", &Settings::Network::port},
    {"timeoutMs", &Settings::Network::timeoutMs},
    {"heartbeat", &Settings::Network::heartbeat},
    {"heartbeatMs", &Settings::Network::heartbeatMs},
    {"localBind", &Settings::Network::localBind},
    {"serverBind", &Settings::Network::serverBind},
    {"serverPort", &Settings::Network::serverPort},
    {"serverTarget", &Settings::Network::serverTarget},
    {"serverAutoAccept", &Settings::Network::serverAutoAccept},
    {"udpLocalPort", &Settings::Network::udpLocalPort},
    {"udpHost", &Settings::Network::udpHost},
    {"udpPort", &Settings::Network::udpPort},
    {"udpBroadcast", &Settings::Network::udpBroadcast},
    {"udpMulticast", &Settings::Network::udpMulticast},
    {"udpGroup", &Settings::Network::udpGroup},
    {"tcpReconnect", &Settings::Network::tcpReconnect},
};

inline constexpr Attribute<Settings::Ble> ble[] = {
    {"writeMode", &Settings::Ble::writeMode},
    {"mtu", &Settings::Ble::mtu},
    {"mtuManual", &Settings::Ble::mtuManual},
    {"autoReconnect", &Settings::Ble::autoReconnect},
    {"reconnectSeconds", &Settings::Ble::reconnectSeconds},
    {"writeGapMs", &Settings::Ble::writeGapMs},
    {"filterName", &Settings::Ble::filterName},
    {"namePrefix", &Settings::Ble::namePrefix},
    {"serviceFilter", &Settings::Ble::serviceFilter},
    {"manufacturerFilter", &Settings::Ble::manufacturerFilter},
    {"onlyConnectable", &Settings::Ble::onlyConnectable},
    {"dedup", &Settings::Ble::dedup},
};

inline constexpr Attribute<Settings::Receive> receive[] = {
    {"clearOnReceive", &Settings::Receive::clearOnReceive},
    {"hexView", &Settings::Receive::hexView},
    {"mixedView", &Settings::Receive::mixedView},
    {"showTimestamp", &Settings::Receive::showTimestamp},
    {"delayedClear", &Settings::Receive::delayedClear},
    {"delayedClearMs", &Settings::Receive::delayedClearMs},
    {"crc", &Settings::Receive::rxCrc},
    {"crcSwap", &Settings::Receive::rxCrcSwap},
    {"frameMarker", &Settings::Receive::frameMarker},
    {"autoScroll", &Settings::Receive::autoScroll},
    {"encoding", &Settings::Receive::encoding},
    {"lineRows", &Settings::Receive::lineRows},
    {"plotShown", &Settings::Receive::plotShown},
    {"plotBeside", &Settings::Receive::plotBeside},
    {"plotTimeAxis", &Settings::Receive::plotTimeAxis},
    {"plotWindow", &Settings::Receive::plotWindow},
    {"plotXSeries", &Settings::Receive::plotXSeries},
};

inline constexpr Attribute<Settings::Send> send[] = {
    {"hexSend", &Settings::Send::hexSend},
    {"timedSend", &Settings::Send::timedSend},
    {"intervalMs", &Settings::Send::intervalMs},
    {"lineEnding", &Settings::Send::lineEnding},
    {"crc", &Settings::Send::txCrc},
    {"crcPlacement", &Settings::Send::crcPlacement},
    {"crcOffset", &Settings::Send::crcOffset},
    {"crcSwap", &Settings::Send::txCrcSwap},
    {"crcEditable", &Settings::Send::crcEditable},
    {"text", &Settings::Send::sendText},
};


} // namespace ConfigSchema
