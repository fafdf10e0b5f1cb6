#include "codec/ad_codec.h"

#include <algorithm>

namespace {

// The payload is little-endian; UUID texts read most significant byte first.
QString reversedHex(QByteArrayView bytes)
{
    QByteArray reversed(bytes.data(), bytes.size());
    std::reverse(reversed.begin(), reversed.end());
    return QString::fromLatin1(reversed.toHex().toUpper());
}

QString shortUuidText(QByteArrayView bytes)
{
    return QStringLiteral("0x") + reversedHex(bytes);
}

QString uuid128Text(QByteArrayView bytes)
{
    QString hex = reversedHex(bytes);
    for (int position : {20, 16, 12, 8})
        hex.insert(position, u'-');
    return hex;
}

// Every whole group of `width` bytes as a UUID text; a trailing partial group is ignored.
QStringList uuidList(const QByteArray &data, qsizetype width)
{
    QStringList uuids;
    for (qsizetype offset = 0; offset + width <= data.size(); offset += width) {
        const QByteArrayView group(data.constData() + offset, width);
        uuids << (width == 16 ? uuid128Text(group) : shortUuidText(group));
    }
    return uuids;
}

void addServiceData(ParsedAdv &parsed, const QByteArray &data, qsizetype keyWidth)
{
    if (data.size() < keyWidth)
        return;
    const QByteArrayView keyBytes(data.constData(), keyWidth);
    const QString key = keyWidth == 16 ? uuid128Text(keyBytes) : shortUuidText(keyBytes);
    parsed.serviceData.insert(key, data.mid(keyWidth));
    if (!parsed.serviceUuids.contains(key))
        parsed.serviceUuids << key;
}

QString printableAscii(const QByteArray &data)
{
    QString name;
    for (char byte : data) {
        if (byte >= 0x20 && byte <= 0x7E)
            name += QLatin1Char(byte);
    }
    return name;
}

} // namespace

namespace AdCodec {

QList<AdSection> walk(const QByteArray &payload)
{
    QList<AdSection> sections;
    qsizetype offset = 0;
    while (offset < payload.size()) {
        const qsizetype length = static_cast<quint8>(payload.at(offset));
        if (length == 0 || offset + length >= payload.size())
            break;
        sections.append({static_cast<quint8>(payload.at(offset + 1)), payload.mid(offset + 2, length - 1)});
        offset += length + 1;
    }
    return sections;
}

ParsedAdv parse(const QByteArray &payload)
{
    ParsedAdv parsed;
    QString name;
    for (const AdSection &section : walk(payload)) {
        const QByteArray &data = section.data;
        switch (section.type) {
        case uuids16Incomplete:
        case uuids16Complete:
            parsed.serviceUuids << uuidList(data, 2);
            break;
        case uuids32Incomplete:
        case uuids32Complete:
            parsed.serviceUuids << uuidList(data, 4);
            break;
        case uuids128Incomplete:
        case uuids128Complete:
            parsed.serviceUuids << uuidList(data, 16);
            break;
        case nameShortened:
        case nameComplete:
            name = printableAscii(data);
            break;
        case serviceData16:
            addServiceData(parsed, data, 2);
            break;
        case serviceData32:
            addServiceData(parsed, data, 4);
            break;
        case serviceData128:
            addServiceData(parsed, data, 16);
            break;
        case manufacturerSpecific:
            if (data.size() >= 2) {
                const int company = static_cast<quint8>(data.at(0)) + 256 * static_cast<quint8>(data.at(1));
                parsed.manufacturerData.insert(company, data.mid(2));
            }
            break;
        default:
            break;
        }
    }
    if (!name.trimmed().isEmpty())
        parsed.name = name;
    return parsed;
}

QString expandUuid(const QString &uuid)
{
    const QString upper = uuid.toUpper();
    QString stripped = upper;
    const qsizetype prefix = stripped.indexOf(u"0X");
    if (prefix >= 0)
        stripped.remove(prefix, 2);
    if (stripped.size() == 4)
        return QStringLiteral("0000") + stripped + QStringLiteral("-0000-1000-8000-00805F9B34FB");
    return upper;
}

} // namespace AdCodec
