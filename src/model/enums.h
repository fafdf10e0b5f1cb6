#pragma once

#include <QFlags>
#include <QString>

#include <array>
#include <optional>

// Enumerations shared by every subsystem. The member identifiers are the texts
// written to config.xml and are matched case-sensitively when read back.

enum class ChannelKind { serial, ble, tcpClient, tcpServer, udp };
enum class CrcMode { none, sum8, xor8, crc8, crc16Modbus, crc16Ccitt, crc32 };
enum class CrcPlacement { append, insert };
enum class LineEnding { none, cr, lf, crlf };
enum class LogDir { rx, tx, sys, err };
enum class LinkState { opening, open, closed, failed };
enum class ToggleResult { opening, closing };
// `automatic` is stored as "auto", which C++ reserves.
enum class BleWriteMode { automatic, withResponse, withoutResponse };
enum class PortSource { system, usb, root };
// How text is turned into bytes and back: on the receive views, in exported
// and logged text, and for text that is sent.
enum class TextEncoding { utf8, gb18030, ascii };
// How an auto-reply rule or an expected answer compares a received frame.
enum class MatchMode { equals, contains, startsWith, regex };
// What one step of a sequence does, and where a sequence goes when an
// expected answer does not come.
enum class StepKind { send, wait, expect, repeat, setVar, addVar, note };
enum class FailAction { stop, next, jump };
// How received bytes are cut into rows: by a quiet gap, at each line feed, by
// a frame definition, or as Modbus RTU / Modbus TCP messages.
enum class Framing { idleGap, lines, definition, modbusRtu, modbusTcp };
// Where a defined frame ends: after a fixed size, after the size a length
// field gives, or after an end marker.
enum class FrameLength { fixed, lengthField, endMarker };
// What a length field counts: the bytes after the field, or the whole frame.
enum class LengthCounts { payload, frame };
enum class ByteOrder { little, big };
// How a field's bytes read as a number.
enum class FieldType { u8, i8, u16, i16, u32, i32, u64, i64, f32, f64 };

enum class BleProp : unsigned {
    read = 1u << 0,
    write = 1u << 1,
    writeNoResponse = 1u << 2,
    notify = 1u << 3,
    indicate = 1u << 4,
};
Q_DECLARE_FLAGS(BleProps, BleProp)
Q_DECLARE_OPERATORS_FOR_FLAGS(BleProps)

// Member identifiers, indexed by the member's position.
template <typename E> struct EnumIdentifiers;
template <> struct EnumIdentifiers<ChannelKind> {
    static constexpr std::array<const char16_t *, 5> names{u"serial", u"ble", u"tcpClient", u"tcpServer", u"udp"};
};
template <> struct EnumIdentifiers<CrcMode> {
    static constexpr std::array<const char16_t *, 7> names{u"none",  u"sum8",        u"xor8",      u"crc8",
                                                            u"crc16Modbus", u"crc16Ccitt", u"crc32"};
};
template <> struct EnumIdentifiers<CrcPlacement> {
    static constexpr std::array<const char16_t *, 2> names{u"append", u"insert"};
};
template <> struct EnumIdentifiers<LineEnding> {
    static constexpr std::array<const char16_t *, 4> names{u"none", u"cr", u"lf", u"crlf"};
};
template <> struct EnumIdentifiers<BleWriteMode> {
    static constexpr std::array<const char16_t *, 3> names{u"auto", u"withResponse", u"withoutResponse"};
};
template <> struct EnumIdentifiers<PortSource> {
    static constexpr std::array<const char16_t *, 3> names{u"system", u"usb", u"root"};
};
template <> struct EnumIdentifiers<TextEncoding> {
    static constexpr std::array<const char16_t *, 3> names{u"utf8", u"gb18030", u"ascii"};
};
template <> struct EnumIdentifiers<MatchMode> {
    static constexpr std::array<const char16_t *, 4> names{u"equals", u"contains", u"startsWith", u"regex"};
};
template <> struct EnumIdentifiers<StepKind> {
    static constexpr std::array<const char16_t *, 7> names{u"send",   u"wait",   u"expect", u"repeat",
                                                            u"setVar", u"addVar", u"note"};
};
template <> struct EnumIdentifiers<FailAction> {
    static constexpr std::array<const char16_t *, 3> names{u"stop", u"continue", u"jump"};
};

template <> struct EnumIdentifiers<Framing> {
    static constexpr std::array<const char16_t *, 5> names{u"idleGap", u"lines", u"definition", u"modbusRtu",
                                                            u"modbusTcp"};
};
template <> struct EnumIdentifiers<FrameLength> {
    static constexpr std::array<const char16_t *, 3> names{u"fixed", u"lengthField", u"endMarker"};
};
template <> struct EnumIdentifiers<LengthCounts> {
    static constexpr std::array<const char16_t *, 2> names{u"payload", u"frame"};
};
template <> struct EnumIdentifiers<ByteOrder> {
    static constexpr std::array<const char16_t *, 2> names{u"little", u"big"};
};
template <> struct EnumIdentifiers<FieldType> {
    static constexpr std::array<const char16_t *, 10> names{u"u8",  u"i8",  u"u16", u"i16", u"u32",
                                                             u"i32", u"u64", u"i64", u"f32", u"f64"};
};

template <typename E> QString identifier(E value)
{
    return QString::fromUtf16(EnumIdentifiers<E>::names.at(static_cast<std::size_t>(value)));
}

// The member whose identifier equals `text` exactly, if any.
template <typename E> std::optional<E> enumFromIdentifier(QStringView text)
{
    const auto &names = EnumIdentifiers<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (text == QStringView(names[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <typename E> constexpr std::size_t enumCount() { return EnumIdentifiers<E>::names.size(); }

QString label(ChannelKind kind);
QString subtitle(ChannelKind kind);

QString label(CrcMode mode);
int width(CrcMode mode);
QString description(CrcMode mode);

QString label(CrcPlacement placement);

QString label(LineEnding ending);
QByteArray suffix(LineEnding ending);

QString label(BleWriteMode mode);

QString tag(BleProp prop);
QString label(BleProp prop);

QString label(PortSource source);

QString label(TextEncoding encoding);

QString label(MatchMode mode);
QString label(StepKind kind);
QString label(FailAction action);

QString label(Framing framing);
QString label(FrameLength length);
QString label(LengthCounts counts);
QString label(ByteOrder order);
// The type's identifier ("u16"), which is also what the user picks from.
QString label(FieldType type);
// How many bytes a value of the type takes.
int width(FieldType type);
bool isInteger(FieldType type);
bool isSigned(FieldType type);
