#include "probe/ble_adv_source.h"

#include "model/futures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Numbers may arrive integral or floating; both are truncated to an int.
// Absent for anything that is not a finite number.
std::optional<int> truncatedInt(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        return static_cast<int>(std::clamp<double>(number, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
    }
    default:
        return std::nullopt;
    }
}

bool isMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Two digits per byte; a lone trailing digit is ignored.
std::optional<QByteArray> decodeHexPairs(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int high = hexDigit(text.at(i));
        const int low = hexDigit(text.at(i + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

std::optional<AdvEvent> decodeEvent(const QVariantMap &map)
{
    AdvEvent event;
    bool ok = true;
    // A missing or null value keeps the default; a value of another kind
    // rejects the report.
    const auto read = [&](const QString &key, auto convert, auto &target) {
        const QVariant value = map.value(key);
        if (value.isNull())
            return;
        if (const auto converted = convert(value))
            target = *converted;
        else
            ok = false;
    };
    const auto text = [](const QVariant &v) {
        return v.typeId() == QMetaType::QString ? std::optional(v.toString()) : std::nullopt;
    };
    const auto flag = [](const QVariant &v) {
        return v.typeId() == QMetaType::Bool ? std::optional(v.toBool()) : std::nullopt;
    };
    const auto bytes = [](const QVariant &v) {
        return v.typeId() == QMetaType::QString ? decodeHexPairs(v.toString()) : std::nullopt;
    };
    read(QStringLiteral("id"), text, event.id);
    read(QStringLiteral("rssi"), truncatedInt, event.rssi);
    read(QStringLiteral("name"), text, event.name);
    read(QStringLiteral("type"), truncatedInt, event.type);
    read(QStringLiteral("scanRsp"), flag, event.scanRsp);
    read(QStringLiteral("adv"), bytes, event.adv);
    read(QStringLiteral("rsp"), bytes, event.rsp);
    if (!ok)
        return std::nullopt;
    return event;
}

} // namespace

std::optional<QList<AdvEvent>> BleAdvSource::decodeDrainReply(const QVariant &reply)
{
    if (reply.isNull())
        return QList<AdvEvent>{};
    if (reply.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<AdvEvent> events;
    for (const QVariant &element : reply.toList()) {
        if (!isMap(element))
            continue;
        const auto event = decodeEvent(element.toMap());
        if (!event)
            return std::nullopt;
        events << *event;
    }
    return events;
}

QFuture<QList<AdvEvent>> BleAdvSource::drain() const
{
    if (!handler_)
        return QtFuture::makeReadyFuture(QList<AdvEvent>{});
    QFuture<QVariant> reply;
    try {
        reply = handler_->invokeMethod(QStringLiteral("drain"));
    } catch (...) {
        return QtFuture::makeReadyFuture(QList<AdvEvent>{});
    }
    return reply.then([](const QVariant &value) { return decodeDrainReply(value).value_or(QList<AdvEvent>{}); })
        .onFailed([] { return QList<AdvEvent>{}; });
}

QFuture<void> BleAdvSource::clear() const
{
    if (!handler_)
        return readyFuture();
    try {
        return handler_->invokeMethod(QStringLiteral("clear")).then([](const QVariant &) {}).onFailed([] {});
    } catch (...) {
        return readyFuture();
    }
}
