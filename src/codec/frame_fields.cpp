#include "codec/frame_fields.h"

#include "codec/endian_read.h"

#include <QStringList>

#include <bit>

namespace FrameFields {

namespace {

// An integer of `bytes` bytes read as two's complement.
qint64 signExtended(quint64 raw, int bytes)
{
    const int unused = 64 - 8 * bytes;
    return static_cast<qint64>(raw << unused) >> unused;
}

} // namespace

Value decode(const FieldDefinition &field, QByteArrayView frame)
{
    Value result{field.name, std::nullopt, QStringLiteral("?"), field.unit};
    const qsizetype size = width(field.type);
    const qsizetype at = field.offset < 0 ? frame.size() + field.offset : field.offset;
    if (at < 0 || at + size > frame.size())
        return result;
    quint64 raw = EndianRead::unsignedValue(frame.sliced(at, size), field.order);

    double number = 0;
    QString exact;
    if (field.type == FieldType::f32) {
        number = std::bit_cast<float>(static_cast<quint32>(raw));
    } else if (field.type == FieldType::f64) {
        number = std::bit_cast<double>(raw);
    } else if (field.bits > 0) {
        // Bits are flags or small counts: never signed.
        raw = (raw >> field.firstBit) & (field.bits >= 64 ? ~quint64(0) : (quint64(1) << field.bits) - 1);
        number = static_cast<double>(raw);
        exact = QString::number(raw);
    } else if (isSigned(field.type)) {
        const qint64 value = signExtended(raw, size);
        number = static_cast<double>(value);
        exact = QString::number(value);
    } else {
        number = static_cast<double>(raw);
        exact = QString::number(raw);
    }

    const double value = number * field.scale + field.valueOffset;
    result.value = value;
    if (!exact.isEmpty() && field.scale == 1.0 && field.valueOffset == 0.0)
        result.text = exact;
    else
        // A float holds about 7 digits; more would show its rounding.
        result.text = QString::number(value, 'g', field.type == FieldType::f32 ? 7 : 12);
    return result;
}

QList<Value> decodeAll(const QList<FieldDefinition> &fields, QByteArrayView frame)
{
    QList<Value> values;
    values.reserve(fields.size());
    for (const FieldDefinition &field : fields)
        values.append(decode(field, frame));
    return values;
}

QString text(const QList<Value> &values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (const Value &value : values) {
        QString part = value.name + u'=' + value.text;
        if (!value.unit.isEmpty() && value.value)
            part += u' ' + value.unit;
        parts.append(part);
    }
    return parts.join(QStringLiteral("  "));
}

} // namespace FrameFields
