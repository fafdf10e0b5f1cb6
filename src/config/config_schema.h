#pragma once

#include "config/config_store.h"
#include "model/enums.h"
#include "model/records.h"
#include "model/sequence.h"

#include <QXmlStreamWriter>

#include <span>
#include <type_traits>
#include <variant>

// The value types config.xml stores in plain attributes.
template <typename... Types> struct StoredTypes {
    template <typename Owner> using Member = std::variant<Types Owner::*...>;
};
// Byte strings are stored as hex text ("AA 55").
using StoredScalars = StoredTypes<bool, int, double, QString, QByteArray, ChannelKind, BleWriteMode, CrcMode, LineEnding,
                                  CrcPlacement, TextEncoding, MatchMode, StepKind, FailAction, Framing, FrameLength,
                                  LengthCounts, ByteOrder, FieldType>;

// Which plain attribute of config.xml stores which field, in the order the
// writer puts them, and the generic reading and writing of such tables.
namespace ConfigSchema {

template <typename Owner> struct Attribute {
    const char *name;
    StoredScalars::Member<Owner> member;
};

template <typename Owner> using Table = std::span<const Attribute<Owner>>;

inline constexpr Attribute<SerialParams> serialParams[] = {
    {"port", &SerialParams::port},         {"baud", &SerialParams::baud},
    {"dataBits", &SerialParams::dataBits}, {"stopBits", &SerialParams::stopBits},
    {"parity", &SerialParams::parity},     {"flow", &SerialParams::flow},
    {"dtr", &SerialParams::dtr},           {"rts", &SerialParams::rts},
    {"readTimeoutMs", &SerialParams::readTimeoutMs},
};

inline constexpr Attribute<QuickCommand> command[] = {
    {"name", &QuickCommand::name}, {"data", &QuickCommand::data},
    {"hex", &QuickCommand::hex},   {"loop", &QuickCommand::loop},
    {"intervalMs", &QuickCommand::intervalMs},
};

inline constexpr Attribute<AutoReplyRule> rule[] = {
    {"match", &AutoReplyRule::match},       {"reply", &AutoReplyRule::reply},
    {"hexMatch", &AutoReplyRule::hexMatch}, {"hexReply", &AutoReplyRule::hexReply},
    {"mode", &AutoReplyRule::mode},         {"enabled", &AutoReplyRule::enabled},
    {"delayMs", &AutoReplyRule::delayMs},
};

inline constexpr Attribute<SequenceStep> step[] = {
    {"kind", &SequenceStep::kind},         {"text", &SequenceStep::text},
    {"hex", &SequenceStep::hex},           {"match", &SequenceStep::match},
    {"ms", &SequenceStep::ms},             {"onFail", &SequenceStep::onFail},
    {"target", &SequenceStep::target},     {"times", &SequenceStep::times},
    {"variable", &SequenceStep::variable}, {"value", &SequenceStep::value},
};

QString formatBool(bool value);
QString formatReal(double value);

inline QString encode(bool value) { return formatBool(value); }
inline QString encode(int value) { return QString::number(value); }
inline QString encode(double value) { return formatReal(value); }
inline QString encode(const QString &value) { return value; }
inline QString encode(const QByteArray &value) { return QString::fromLatin1(value.toHex(' ').toUpper()); }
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
    else if constexpr (std::is_same_v<T, QByteArray>)
        return ConfigStore::readHex(element, name, current);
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
