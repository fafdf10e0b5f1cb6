#include "ui/dialogs/adv_report.h"

#include "codec/ad_codec.h"

#include <QCoreApplication>

#include <array>
#include <utility>

namespace AdvReport {

using namespace AdCodec;

namespace {

constexpr std::array<std::pair<int, const char16_t *>, 26> adTypeNames{{
    {0x01, u"Flags"},
    {0x02, u"Incomplete List of 16-bit Service Class UUIDs"},
    {0x03, u"Complete List of 16-bit Service Class UUIDs"},
    {0x04, u"Incomplete List of 32-bit Service Class UUIDs"},
    {0x05, u"Complete List of 32-bit Service Class UUIDs"},
    {0x06, u"Incomplete List of 128-bit Service Class UUIDs"},
    {0x07, u"Complete List of 128-bit Service Class UUIDs"},
    {0x08, u"Shortened Local Name"},
    {0x09, u"Complete Local Name"},
    {0x0A, u"Tx Power Level"},
    {0x0D, u"Class of Device"},
    {0x0E, u"Simple Pairing Hash C"},
    {0x0F, u"Simple Pairing Randomizer R"},
    {0x10, u"Device ID"},
    {0x12, u"Peripheral Connection Interval Range"},
    {0x14, u"List of 16-bit Service Solicitation UUIDs"},
    {0x15, u"List of 128-bit Service Solicitation UUIDs"},
    {0x16, u"Service Data - 16-bit UUID"},
    {0x17, u"Public Target Address"},
    {0x18, u"Random Target Address"},
    {0x19, u"Appearance"},
    {0x1A, u"Advertising Interval"},
    {0x20, u"Service Data - 32-bit UUID"},
    {0x21, u"Service Data - 128-bit UUID"},
    {0x24, u"URI"},
    {0xFF, u"Manufacturer Specific Data"},
}};

constexpr std::array<const char16_t *, 5> advTypeNames{
    u"ConnectableUndirected", u"ConnectableDirected", u"ScannableUndirected", u"NonConnectableUndirected",
    u"ScanResponse"};

constexpr std::array<const char16_t *, 5> flagNames{
    u"LE Limited Discoverable Mode", u"LE General Discoverable Mode", u"BR/EDR Not Supported",
    u"Simultaneous LE and BR/EDR (Controller)", u"Simultaneous LE and BR/EDR (Host)"};

const QString baseUuidTail = QStringLiteral("-0000-1000-8000-00805F9B34FB");
QString unnamed()
{
    return QCoreApplication::translate("AppState", "（未命名）");
}

QString hexDigits(int value, int width)
{
    return QString::number(value, 16).toUpper().rightJustified(width, u'0');
}

QString hex(QList<int>::const_iterator begin, QList<int>::const_iterator end)
{
    QString text = QStringLiteral("0x");
    for (auto it = begin; it != end; ++it)
        text += hexDigits(*it, 2);
    return text;
}

int u16(const QList<int> &units, qsizetype at)
{
    return units.at(at) + 256 * units.at(at + 1);
}

QString milliseconds(int slots)
{
    return QString::number(slots * 1.25, 'f', 2) + QStringLiteral(" ms");
}

// The 16-bit number of a UUID on the Bluetooth base ("0000180F-0000-1000-…").
std::optional<int> baseUuid16(const QString &uuid)
{
    const QString upper = uuid.toUpper();
    if (!upper.startsWith(u"0000") || !upper.endsWith(baseUuidTail))
        return std::nullopt;
    bool ok = false;
    const int number = upper.mid(4, 4).toInt(&ok, 16);
    return ok ? std::optional(number) : std::nullopt;
}

QList<int> lowByteFirst(int number, const QByteArray &rest = {})
{
    QList<int> units{number & 0xFF, (number >> 8) & 0xFF};
    for (const char byte : rest)
        units << static_cast<quint8>(byte);
    return units;
}

std::optional<QString> knownAdvTypeName(int code)
{
    if (code < 0 || code >= static_cast<int>(advTypeNames.size()))
        return std::nullopt;
    return QString::fromUtf16(advTypeNames.at(static_cast<std::size_t>(code)));
}

// A structure line of the dump: length, name and data text on one line.
QString dumpLine(const AdRow &row)
{
    return QString::number(row.lengthByte()) + u'\t' + adTypeName(row.type) + QStringLiteral("(0x")
           + hexDigits(row.type, 2) + QStringLiteral(")\t") + dataText(row).replace(u'\n', QStringLiteral("  "));
}

void appendSection(QString &text, const QString &title, const QList<AdRow> &rows)
{
    if (rows.isEmpty())
        return;
    text += QStringLiteral("--- ") + title + QStringLiteral(" ---\n");
    for (const AdRow &row : rows)
        text += dumpLine(row) + u'\n';
}

} // namespace

QList<AdRow> rowsOf(const QByteArray &payload)
{
    QList<AdRow> rows;
    for (const AdSection &section : AdCodec::walk(payload)) {
        AdRow row{section.type, {}};
        for (const char byte : section.data)
            row.units << static_cast<quint8>(byte);
        rows << row;
    }
    return rows;
}

QList<AdRow> fallbackRows(const BleDevice &device)
{
    QList<AdRow> rows;
    AdRow uuids{uuids16Complete, {}};
    for (const QString &service : device.services) {
        if (const auto number = baseUuid16(service))
            uuids.units << lowByteFirst(*number);
    }
    if (!uuids.units.isEmpty())
        rows << uuids;
    for (auto it = device.serviceData.cbegin(); it != device.serviceData.cend(); ++it) {
        if (const auto number = baseUuid16(it.key()))
            rows << AdRow{serviceData16, lowByteFirst(*number, it.value())};
    }
    for (auto it = device.manufacturerData.cbegin(); it != device.manufacturerData.cend(); ++it)
        rows << AdRow{manufacturerSpecific, lowByteFirst(it.key(), it.value())};
    const QString name = broadcastName(device);
    if (!name.isEmpty() && name != unnamed()) {
        AdRow nameRow{nameComplete, {}};
        for (const QChar unit : name)
            nameRow.units << unit.unicode();
        rows << nameRow;
    }
    return rows;
}

QString adTypeName(int type)
{
    for (const auto &[code, name] : adTypeNames) {
        if (code == type)
            return QString::fromUtf16(name);
    }
    return QStringLiteral("Unknown");
}

QString adTypeCell(int type)
{
    return adTypeName(type) + QStringLiteral("(0x0") + hexDigits(type, 2) + u')';
}

QString advTypeName(std::optional<int> advType)
{
    if (!advType)
        return QStringLiteral("—");
    return knownAdvTypeName(*advType).value_or(QStringLiteral("Unknown(") + QString::number(*advType) + u')');
}

QString flagText(int flagBits)
{
    QStringList names;
    for (std::size_t bit = 0; bit < flagNames.size(); ++bit) {
        if (flagBits & (1 << bit))
            names << QString::fromUtf16(flagNames.at(bit));
    }
    return names.isEmpty() ? QCoreApplication::translate("AdvReport", "无标志位") : names.join(QStringLiteral(", "));
}

QString advFlagsText(const QByteArray &advData)
{
    for (const AdRow &row : rowsOf(advData)) {
        if (row.type == flags)
            return flagText(row.units.value(0, 0));
    }
    return QStringLiteral("N/A");
}

QString dataText(const AdRow &row)
{
    const QList<int> &units = row.units;
    const QString all = hex(units.cbegin(), units.cend());
    const auto withMeaning = [&all](const QString &meaning) { return all + u'\n' + meaning; };
    switch (row.type) {
    case flags:
        return withMeaning(units.isEmpty() ? QString() : flagText(units.first()));
    case uuids16Incomplete:
    case uuids16Complete: {
        QStringList uuids;
        for (qsizetype at = 0; at + 1 < units.size(); at += 2)
            uuids << QStringLiteral("0x") + hexDigits(u16(units, at), 4);
        return withMeaning(uuids.join(QStringLiteral(", ")));
    }
    case nameShortened:
    case nameComplete: {
        QString name;
        for (const int unit : units) {
            if (unit >= 0x20 && unit <= 0x7E)
                name += QChar(unit);
        }
        return withMeaning(name);
    }
    case txPower:
        return withMeaning(QString::number(units.isEmpty() ? 0 : static_cast<qint8>(units.first()))
                           + QStringLiteral(" dBm"));
    case intervalRange:
        if (units.size() < 4)
            return all;
        return withMeaning(milliseconds(u16(units, 0)) + QStringLiteral(" - ") + milliseconds(u16(units, 2)));
    case serviceData16:
    case manufacturerSpecific: {
        if (units.size() < 2)
            return all;
        const QString key = (row.type == serviceData16 ? QStringLiteral("0x") : QStringLiteral("company 0x"))
                            + hexDigits(u16(units, 0), 4);
        return withMeaning(key + QStringLiteral("  ") + hex(units.cbegin() + 2, units.cend()));
    }
    default:
        return all;
    }
}

QString broadcastName(const BleDevice &device)
{
    return device.rawName.value_or(device.name);
}

QString asText(const BleDevice &device)
{
    // Unlike the dialog, the dump gives an unknown PDU type as the bare code.
    const QString advType = !device.advType ? QStringLiteral("—")
                                            : knownAdvTypeName(*device.advType).value_or(QString::number(*device.advType));
    QString text = QCoreApplication::translate("AdvReport", "广播数据 · ") + device.name + u'\n';
    text += QCoreApplication::translate("AdvReport", "地址: ") + device.id + u'\n';
    text += QStringLiteral("RSSI: ") + QString::number(device.rssi) + QStringLiteral(" dBm\n");
    text += QCoreApplication::translate("AdvReport", "可连接: ") + (device.connectable ? QCoreApplication::translate("AdvReport", "是") : QCoreApplication::translate("AdvReport", "否")) + u'\n';
    text += QStringLiteral("Advertisement Type: ") + advType + u'\n';
    appendSection(text, QCoreApplication::translate("AdvReport", "广播包"), rowsOf(device.advData));
    appendSection(text, QCoreApplication::translate("AdvReport", "扫描响应"), rowsOf(device.scanRspData));
    return text;
}

} // namespace AdvReport
