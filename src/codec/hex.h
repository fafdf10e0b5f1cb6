#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Hexadecimal text typed by the user <-> bytes.
namespace Hex {

// Lenient: "0x" anywhere, separators and the escapes \r \n \t are accepted;
// an odd digit count gets a leading 0. Absent when anything else is left.
std::optional<QByteArray> tryParse(const QString &text);

// Strict: only white space and commas may separate whole byte pairs.
std::optional<QByteArray> parseStrict(const QString &text);

QString format(const QByteArray &bytes, const QString &sep = QStringLiteral(" "));

// `width` bytes of `value`, most significant first unless `swap`.
QByteArray valueBytes(quint64 value, int width, bool swap);

} // namespace Hex
