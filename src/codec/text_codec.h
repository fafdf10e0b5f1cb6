#pragma once

#include "model/enums.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Received bytes as readable text and typed text as bytes, in the user's
// chosen encoding.
namespace TextCodec {

// The bytes as the text view shows them: characters of the encoding as they
// are, TAB, LF and CR as the escapes "\t", "\n", "\r", every other control
// character and every byte that is not part of a whole character as ".".
// ASCII shows only 0x20..0x7E as characters.
QString display(QByteArrayView bytes, TextEncoding encoding);

// The bytes as plain text; what does not decode becomes U+FFFD.
QString decode(QByteArrayView bytes, TextEncoding encoding);

// The text's bytes. ASCII sends the text's UTF-8 bytes, which are the same
// for every ASCII character, so nothing typed is lost.
QByteArray encode(const QString &text, TextEncoding encoding);

// The longest start of `bytes`, at most `limit` long, that does not end inside
// a character. A character still incomplete at the end of `bytes` counts as
// running past it. Never 0 when `limit` and `bytes` are not empty.
qsizetype cutBefore(QByteArrayView bytes, qsizetype limit, TextEncoding encoding);

// How many bytes at the end of `bytes` begin a character that the next bytes
// may still finish (0 when the last character is whole, or for ASCII).
qsizetype unfinishedTail(QByteArrayView bytes, TextEncoding encoding);

} // namespace TextCodec
