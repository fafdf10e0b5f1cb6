#include "model/records.h"

QString SerialParams::summary() const
{
    QChar parityLetter = u'N';
    if (parity == u"even")
        parityLetter = u'E';
    else if (parity == u"odd")
        parityLetter = u'O';
    else if (parity == u"mark")
        parityLetter = u'M';
    else if (parity == u"space")
        parityLetter = u'S';

    QString stop = QStringLiteral("1");
    if (stopBits == 2)
        stop = QStringLiteral("2");
    else if (stopBits == 3)
        stop = QStringLiteral("1.5");

    return QString::number(baud) + u' ' + QString::number(dataBits) + parityLetter + stop;
}

QString LogLine::timeText() const
{
    return time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString LogLine::toHex() const
{
    if (!data)
        return {};
    return QString::fromLatin1(data->toHex(' ').toUpper());
}

AutoReplyRule AutoReplyRule::copyWith(bool enabledValue) const
{
    AutoReplyRule copy = *this;
    copy.enabled = enabledValue;
    return copy;
}

BleDevice BleDevice::copyWith(const BleDeviceChanges &changes) const
{
    BleDevice copy = *this;
    copy.rssi = changes.rssi;
    if (changes.name)
        copy.name = *changes.name;
    if (changes.rawName)
        copy.rawName = changes.rawName;
    if (changes.services)
        copy.services = *changes.services;
    if (changes.manufacturerData)
        copy.manufacturerData = *changes.manufacturerData;
    if (changes.serviceData)
        copy.serviceData = *changes.serviceData;
    if (changes.advData)
        copy.advData = *changes.advData;
    if (changes.scanRspData)
        copy.scanRspData = *changes.scanRspData;
    if (changes.advType)
        copy.advType = changes.advType;
    return copy;
}

QString shortUuid(const QString &uuid)
{
    const QString upper = uuid.toUpper();
    if (upper.startsWith(u"0000") && upper.endsWith(u"-0000-1000-8000-00805F9B34FB"))
        return upper.mid(4, 4);
    return upper;
}

QString CrcResult::hexText() const
{
    return QStringLiteral("0x") + QString::fromLatin1(bytes.toHex().toUpper());
}
