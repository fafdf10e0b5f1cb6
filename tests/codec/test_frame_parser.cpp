#include "codec/crc.h"
#include "codec/frame_parser.h"
#include "support/cut_pieces.h"

#include <QRandomGenerator>
#include <QTest>

Q_DECLARE_METATYPE(FrameDefinition)

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds gap = 25ms;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// AA 55, a 2-byte little-endian count of the payload, the payload, then
// CRC-16/MODBUS of everything before it, low byte first.
FrameDefinition lengthAndCrc()
{
    FrameDefinition d;
    d.header = hex("AA55");
    d.length = FrameLength::lengthField;
    d.lengthOffset = 2;
    d.lengthSize = 2;
    d.lengthOrder = ByteOrder::little;
    d.lengthCounts = LengthCounts::payload;
    d.lengthAdjust = 2; // the checksum after the payload
    d.checksum = CrcMode::crc16Modbus;
    d.checksumFrom = 0;
    d.checksumTo = -3;
    d.checksumAt = -2;
    d.checksumOrder = ByteOrder::little;
    return d;
}

QByteArray framed(const QByteArray &payload, bool goodChecksum = true)
{
    QByteArray frame = hex("AA55");
    frame.append(static_cast<char>(payload.size() & 0xFF));
    frame.append(static_cast<char>(payload.size() >> 8));
    frame.append(payload);
    QByteArray crc = Crc::compute(CrcMode::crc16Modbus, frame, true).bytes;
    if (!goodChecksum)
        crc[0] = static_cast<char>(crc[0] ^ 0xFF);
    return frame + crc;
}

QByteArray randomBytes(QRandomGenerator &random, int count, bool withHeaderByte)
{
    QByteArray bytes;
    while (bytes.size() < count) {
        const char byte = static_cast<char>(random.bounded(256));
        if (withHeaderByte || byte != char(0xAA))
            bytes.append(byte);
    }
    return bytes;
}

// Frames with garbage of five kinds before most of them: none, random bytes,
// a whole frame with a wrong checksum, a header whose length reaches into the
// next frame, a lone first header byte.
struct Stream {
    QByteArray bytes;
    QStringList pieces;
};

Stream framesAmidGarbage(int count)
{
    QRandomGenerator random(27);
    Stream stream;
    for (int i = 0; i < count; ++i) {
        QByteArray garbage;
        switch (i % 5) {
        case 1: garbage = randomBytes(random, 1 + random.bounded(12), false); break;
        case 2: garbage = framed(randomBytes(random, 3, false), false); break;
        case 3: garbage = hex("AA550500") + randomBytes(random, 2, false); break;
        case 4: garbage = hex("AA"); break;
        default: break;
        }
        const QByteArray frame = framed(randomBytes(random, i % 17, true));
        if (!garbage.isEmpty())
            stream.pieces.append(QStringLiteral("skipped ") + QString::fromLatin1(garbage.toHex().toUpper()));
        stream.pieces.append(QStringLiteral("frame+ ") + QString::fromLatin1(frame.toHex().toUpper()));
        stream.bytes += garbage + frame;
    }
    return stream;
}

std::vector<CutPiece> feed(const FrameDefinition &definition, const QList<QByteArray> &chunks)
{
    FrameParser parser(definition, gap);
    std::vector<CutPiece> pieces;
    for (const QByteArray &chunk : chunks)
        collect(pieces, parser.push(chunk, RxTime(0)));
    collect(pieces, parser.flush());
    return pieces;
}

FrameDefinition fixed(const char *header, int size)
{
    FrameDefinition d;
    d.header = hex(header);
    d.fixedSize = size;
    return d;
}

FrameDefinition marked(const char *header, const char *marker)
{
    FrameDefinition d;
    d.header = hex(header);
    d.length = FrameLength::endMarker;
    d.endMarker = hex(marker);
    return d;
}

FrameDefinition counted(int offset, int size, ByteOrder order, LengthCounts counts, int adjust)
{
    FrameDefinition d;
    d.header = hex("7E");
    d.length = FrameLength::lengthField;
    d.lengthOffset = offset;
    d.lengthSize = size;
    d.lengthOrder = order;
    d.lengthCounts = counts;
    d.lengthAdjust = adjust;
    return d;
}

FrameDefinition checked(FrameDefinition d, CrcMode mode, int from, int to, int at, ByteOrder order)
{
    d.checksum = mode;
    d.checksumFrom = from;
    d.checksumTo = to;
    d.checksumAt = at;
    d.checksumOrder = order;
    return d;
}

} // namespace

class TestFrameParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // However the stream is cut into chunks, every frame comes out once,
    // whole, and every garbage byte in the one skipped row before it.
    void everyFrameOnceWhateverTheChunks_data()
    {
        QTest::addColumn<int>("largestChunk");
        QTest::newRow("one byte at a time") << 1;
        QTest::newRow("chunks of up to 7 bytes") << 7;
        QTest::newRow("chunks of up to 100 bytes") << 100;
        QTest::newRow("all at once") << 0;
    }

    void everyFrameOnceWhateverTheChunks()
    {
        QFETCH(int, largestChunk);
        const Stream stream = framesAmidGarbage(1000);
        QList<QByteArray> chunks;
        QRandomGenerator random(largestChunk);
        for (qsizetype at = 0; at < stream.bytes.size();) {
            const qsizetype size = largestChunk == 0 ? stream.bytes.size() : 1 + random.bounded(largestChunk);
            chunks.append(stream.bytes.mid(at, size));
            at += size;
        }
        QCOMPARE(describe(feed(lengthAndCrc(), chunks)), stream.pieces);
    }

    void everySplitOffset()
    {
        // Forty frames hold every kind of garbage eight times.
        const Stream stream = framesAmidGarbage(40);
        for (qsizetype split = 0; split <= stream.bytes.size(); ++split) {
            const QStringList pieces =
                describe(feed(lengthAndCrc(), {stream.bytes.first(split), stream.bytes.sliced(split)}));
            if (pieces != stream.pieces)
                QFAIL(qPrintable(QStringLiteral("split at %1: %2").arg(split).arg(pieces.join(u'\n'))));
        }
    }

    // A piece's times are those of the chunks its first and last byte came in.
    void piecesCarryTheirBytesArrivalTimes()
    {
        const Stream stream = framesAmidGarbage(1000);
        FrameParser parser(lengthAndCrc(), gap);
        std::vector<CutPiece> pieces;
        for (qsizetype at = 0; at < stream.bytes.size(); ++at)
            collect(pieces, parser.push(stream.bytes.sliced(at, 1), RxTime(at)));
        qint64 position = 0;
        for (const CutPiece &piece : pieces) {
            QCOMPARE(piece.firstAt.count(), position);
            position += piece.bytes.size();
            QCOMPARE(piece.lastAt.count(), position - 1);
        }
        QCOMPARE(position, stream.bytes.size());
    }

    void cutsByTheDefinition_data()
    {
        QTest::addColumn<FrameDefinition>("definition");
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("fixed size after a header")
            << fixed("AA", 4) << QStringList{u"01AA010203AA040506"_s}
            << QStringList{u"skipped 01"_s, u"frame AA010203"_s, u"frame AA040506"_s};
        QTest::newRow("fixed size without a header: the rest is unfinished")
            << fixed("", 3) << QStringList{u"01020304"_s, u"050607"_s}
            << QStringList{u"frame 010203"_s, u"frame 040506"_s, u"unfinished 07"_s};
        QTest::newRow("a header split across chunks") << fixed("AA55", 4) << QStringList{u"11AA"_s, u"550102"_s}
                                                      << QStringList{u"skipped 11"_s, u"frame AA550102"_s};
        QTest::newRow("end marker after a header")
            << marked("AA", "0D0A") << QStringList{u"55AA31320D"_s, u"0AAA0D0A"_s}
            << QStringList{u"skipped 55"_s, u"frame AA31320D0A"_s, u"frame AA0D0A"_s};
        QTest::newRow("lines: end marker without a header")
            << marked("", "0A") << QStringList{u"610A62"_s, u"630A0A"_s} << QStringList{u"frame 610A"_s, u"frame 62630A"_s, u"frame 0A"_s};
        QTest::newRow("4-byte big-endian length of the whole frame")
            << counted(1, 4, ByteOrder::big, LengthCounts::frame, 0) << QStringList{u"7E00000006AB"_s}
            << QStringList{u"frame 7E00000006AB"_s};
        QTest::newRow("length of the payload, adjusted for a trailer")
            << counted(1, 1, ByteOrder::little, LengthCounts::payload, 1) << QStringList{u"7E02A1A2FF"_s}
            << QStringList{u"frame 7E02A1A2FF"_s};
        QTest::newRow("a length shorter than the header and field is no frame")
            << counted(1, 1, ByteOrder::little, LengthCounts::frame, 0) << QStringList{u"7E017E0355"_s}
            << QStringList{u"skipped 7E01"_s, u"frame 7E0355"_s};
        QTest::newRow("sum8 over the bytes between header and checksum")
            << checked(fixed("AA", 5), CrcMode::sum8, 1, -2, -1, ByteOrder::big) << QStringList{u"AA01020306AA01020307"_s}
            << QStringList{u"frame+ AA01020306"_s, u"skipped AA01020307"_s};
        QTest::newRow("CRC-16/CCITT big-endian over part of the frame")
            << checked(fixed("AA55", 8), CrcMode::crc16Ccitt, 2, 5, 6, ByteOrder::big) << QStringList{u"AA550102030489C3"_s}
            << QStringList{u"frame+ AA550102030489C3"_s};
        QTest::newRow("CRC-32 little-endian")
            << checked(fixed("", 6), CrcMode::crc32, 0, 1, 2, ByteOrder::little) << QStringList{u"102066207530"_s}
            << QStringList{u"frame+ 102066207530"_s};
        QTest::newRow("checksum before an end marker, counted from the end")
            << checked(marked("", "0D0A"), CrcMode::xor8, 0, -4, -3, ByteOrder::big) << QStringList{u"3132030D0A"_s}
            << QStringList{u"frame+ 3132030D0A"_s};
        QTest::newRow("a frame too short for its checksum is none")
            << checked(marked("", "0A"), CrcMode::crc16Modbus, 0, -4, -3, ByteOrder::little) << QStringList{u"410A"_s}
            << QStringList{u"skipped 410A"_s};
    }

    void cutsByTheDefinition()
    {
        QFETCH(FrameDefinition, definition);
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, expected);
        QVERIFY(!definition.validate());
        QList<QByteArray> bytes;
        for (const QString &chunk : chunks)
            bytes.append(QByteArray::fromHex(chunk.toLatin1()));
        QCOMPARE(describe(feed(definition, bytes)), expected);
    }

    // A started frame waits for its rest until the gap has passed since its
    // last byte; garbage waits too, so that it leaves as one row.
    void waitsForTheGap()
    {
        FrameParser parser(lengthAndCrc(), gap);
        QVERIFY(!parser.deadline());
        QVERIFY(parser.push(hex("1122"), RxTime(0)).empty());
        QVERIFY(parser.push(hex("33AA5505"), RxTime(1000)).empty());
        QCOMPARE(parser.deadline(), std::optional<RxTime>(RxTime(1000) + gap));
        QVERIFY(parser.expire(RxTime(1000) + gap - 1us).empty());
        const std::vector<CutPiece> pieces = parser.expire(RxTime(1000) + gap);
        QCOMPARE(describe(pieces), (QStringList{u"skipped 112233"_s, u"unfinished AA5505"_s}));
        QCOMPARE(pieces.back().firstAt, RxTime(1000));
        QVERIFY(!parser.deadline());
    }

    // A header among garbage whose length reaches past what came must not
    // take the whole frames behind it down with it.
    void wholeFramesBehindAnUnfinishedOne()
    {
        const QByteArray real = framed(hex("0102"));
        FrameParser parser(lengthAndCrc(), gap);
        QVERIFY(parser.push(hex("AA55FF00") + real, RxTime(0)).empty());
        QCOMPARE(describe(parser.expire(RxTime(0) + gap)),
                 (QStringList{u"unfinished AA55FF00"_s, u"frame+ "_s + QString::fromLatin1(real.toHex().toUpper())}));
    }

    // Nothing is held beyond the longest frame: a run without frames leaves
    // in pieces of at most that size as it comes.
    void holdsNoMoreThanTheLongestFrame_data()
    {
        QTest::addColumn<FrameDefinition>("definition");
        QTest::addColumn<int>("kind");
        QTest::newRow("no header in sight") << fixed("AA55", 8) << int(CutPiece::Kind::skipped);
        QTest::newRow("no end marker in sight") << marked("", "0D0A") << int(CutPiece::Kind::oversized);
    }

    void holdsNoMoreThanTheLongestFrame()
    {
        QFETCH(FrameDefinition, definition);
        QFETCH(int, kind);
        FrameParser parser(definition, gap);
        const QByteArray chunk(4096, 'x');
        const int total = 256 * chunk.size();
        qsizetype out = 0;
        for (int i = 0; i < total / chunk.size(); ++i) {
            for (const CutPiece &piece : parser.push(chunk, RxTime(i))) {
                QCOMPARE(int(piece.kind), kind);
                QCOMPARE(piece.bytes.size(), qsizetype(FrameDefinition::maxFrameBytes));
                out += piece.bytes.size();
            }
            QVERIFY(out + FrameDefinition::maxFrameBytes >= qsizetype(i + 1) * chunk.size());
        }
        for (const CutPiece &piece : parser.flush())
            out += piece.bytes.size();
        QCOMPARE(out, total);
    }

    // The end of a frame too long to be one is still part of it, not a
    // frame; the frame after it is.
    void oversizedFrameThenTheNext_data()
    {
        QTest::addColumn<QByteArray>("longFrame");
        QTest::newRow("its end within 64 KiB more") << QByteArray(FrameDefinition::maxFrameBytes + 3, 'x') + "\n";
        QTest::newRow("its end much later")
            << QByteArray(3 * FrameDefinition::maxFrameBytes + 3, 'x') + "\n";
    }

    void oversizedFrameThenTheNext()
    {
        QFETCH(QByteArray, longFrame);
        FrameParser parser(marked("", "0A"), gap);
        std::vector<CutPiece> pieces;
        for (qsizetype at = 0; at < longFrame.size(); at += 1000)
            collect(pieces, parser.push(longFrame.mid(at, 1000), RxTime(at)));
        collect(pieces, parser.push("ok\n", RxTime(longFrame.size())));
        QCOMPARE(describe(pieces.back()), QStringLiteral("frame 6F6B0A"));
        pieces.pop_back();
        QByteArray rest;
        for (const CutPiece &piece : pieces) {
            QCOMPARE(piece.kind, CutPiece::Kind::oversized);
            QVERIFY(piece.bytes.size() <= FrameDefinition::maxFrameBytes);
            rest += piece.bytes;
        }
        QCOMPARE(rest, longFrame);
    }
};

QTEST_GUILESS_MAIN(TestFrameParser)
#include "test_frame_parser.moc"
