// Received bytes read as text in pieces, as the receive path does: each piece
// holds back a character it ends inside until the next one finishes it. Read
// that way, a byte stream cut anywhere gives the same text as read whole.
#include "codec/text_codec.h"

#include <cstdint>
#include <cstdlib>

#include "require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the encoding and the piece lengths; the rest is the stream.
    const TextEncoding encoding = data[0] & 1 ? TextEncoding::gb18030 : TextEncoding::utf8;
    const unsigned seed = data[0] >> 1;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    QString pieces;
    QByteArray pending;
    for (qsizetype at = 0, piece = 0; at < stream.size(); ++piece) {
        const qsizetype length = std::min<qsizetype>(1 + (seed + piece * 7) % 5, stream.size() - at);
        pending += stream.sliced(at, length);
        at += length;
        const qsizetype held = TextCodec::unfinishedTail(pending, encoding);
        require(held >= 0 && held <= 3 && held <= pending.size());
        pieces += TextCodec::decode(pending.first(pending.size() - held), encoding);
        pending.remove(0, pending.size() - held);
    }
    pieces += TextCodec::decode(pending, encoding);
    require(pieces == TextCodec::decode(stream, encoding));
    return 0;
}
