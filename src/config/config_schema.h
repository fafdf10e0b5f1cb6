#pragma once

#include "config/config_store.h"
#include "config/stored_settings.h"
#include "session/app_state.h"

#include <QXmlStreamWriter>

#include <array>
#include <span>
#include <type_traits>

// Which plain attribute of config.xml stores which field, in the order the
// writer puts them. Elements with attributes of their own encoding (the theme,
// the BLE choices, the lists) add those around these tables.
namespace ConfigSchema {

template <typename Owner> struct Attribute {
    const char *name;
    StoredScalars::Member<Owner> member;
};

template <typename Owner> using Table = std::span<const Attribute<Owner>>;

inline constexpr Attribute<AppState> app[] = {
    {"language", &AppState::language},       {"autoSave", &AppState::autoSave},
    {"showSourcePrefix", &AppState::showSourcePrefix}, {"maxLines", &AppState::maxLines},
    {"logToFile", &AppState::logToFile},     {"logDir", &AppState::logDir},
};

inline constexpr Attribute<AppState> session[] = {
    {"channel", &AppState::channel},
};

inline constexpr Attribute<SerialParams> serialParams[] = {
    {"port", &SerialParams::port},         {"baud", &SerialParams::baud},
    {"dataBits", &SerialParams::dataBits}, {"stopBits", &SerialParams::stopBits},
    {"parity", &SerialParams::parity},     {"flow", &SerialParams::flow},
    {"dtr", &SerialParams::dtr},           {"rts", &SerialParams::rts},
    {"readTimeoutMs", &SerialParams::readTimeoutMs},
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

inline constexpr Attribute<QuickCommand> command[] = {
    {"name", &QuickCommand::name}, {"data", &QuickCommand::data},
    {"hex", &QuickCommand::hex},   {"loop", &QuickCommand::loop},
    {"intervalMs", &QuickCommand::intervalMs},
};

inline constexpr Attribute<AutoReplyRule> rule[] = {
    {"match", &AutoReplyRule::match},       {"reply", &AutoReplyRule::reply},
    {"hexMatch", &AutoReplyRule::hexMatch}, {"hexReply", &AutoReplyRule::hexReply},
    {"exact", &AutoReplyRule::exact},       {"enabled", &AutoReplyRule::enabled},
};

// The session's own plain attributes, all sections together.
inline constexpr std::array<Table<AppState>, 7> sessionTables{app, session, serialChoice, tcp, ble, receive, send};

QString formatBool(bool value);
QString formatReal(double value);

inline QString encode(bool value) { return formatBool(value); }
inline QString encode(int value) { return QString::number(value); }
inline QString encode(double value) { return formatReal(value); }
inline QString encode(const QString &value) { return value; }
template <typename E> requires std::is_enum_v<E> QString encode(E value) { return identifier(value); }

template <typename T> T readValue(const QXmlStreamAttributes &element, QLatin1StringView name, const T &current)
{
    if constexpr (std::is_same_v<T, bool>)
        return ConfigStore::readBool(element, name, current);
    else if constexpr (std::is_same_v<T, int>)
        return ConfigStore::readInt(element, name, current);
    else if constexpr (std::is_same_v<T, double>)
        return ConfigStore::readDouble(element, name, current);
    else if constexpr (std::is_same_v<T, QString>)
        return ConfigStore::readText(element, name, current);
    else
        return ConfigStore::readEnum(element, name, current);
}

// Tables are passed as they are declared; only the owner decides the types.
template <typename Owner>
void readAttributes(const QXmlStreamAttributes &element, Owner &owner, std::type_identity_t<Table<Owner>> table)
{
    for (const Attribute<Owner> &attribute : table) {
        std::visit([&](auto member) { owner.*member = readValue(element, QLatin1StringView(attribute.name), owner.*member); },
                   attribute.member);
    }
}

template <typename Owner>
void writeAttributes(QXmlStreamWriter &writer, const Owner &owner, std::type_identity_t<Table<Owner>> table)
{
    for (const Attribute<Owner> &attribute : table) {
        std::visit([&](auto member) { writer.writeAttribute(QString::fromLatin1(attribute.name), encode(owner.*member)); },
                   attribute.member);
    }
}

} // namespace ConfigSchema
