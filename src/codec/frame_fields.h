#pragma once

#include "model/frame_definition.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The values of a frame's fields.
namespace FrameFields {

struct Value {
    QString name;
    // Absent when the frame is too short to hold the field.
    std::optional<double> value;
    // The value as shown: integers without scale or offset exactly as read
    // (a u64 has more digits than a double keeps), others to 12 digits.
    QString text;
    QString unit;
};

// The field read from `frame`; one the frame does not hold has no value and
// the text "?".
Value decode(const FieldDefinition &field, QByteArrayView frame);
// Every field of `fields`, in order.
QList<Value> decodeAll(const QList<FieldDefinition> &fields, QByteArrayView frame);
// "temp=23.5 °C  rpm=1200".
QString text(const QList<Value> &values);

} // namespace FrameFields
