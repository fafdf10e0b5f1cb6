#include "codec/text_codec.h"

#include <QTest>

Q_DECLARE_METATYPE(TextEncoding)

namespace {
QByteArray hex(const char *digits) { return QByteArray::fromHex(digits); }
} // namespace

class TestTextCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void display_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QString>("shown");
        const auto ascii = TextEncoding::ascii;
        const auto utf8 = TextEncoding::utf8;
        const auto gb = TextEncoding::gb18030;
        // ASCII: printable bytes, three escapes, "." for the rest, one per byte.
        QTest::newRow("ascii escapes and dots") << hex("41090A0D00FF") << ascii << u"A\\t\\n\\r.."_qs;
        QTest::newRow("ascii hides utf-8") << hex("E4BDA0") << ascii << u"..."_qs;
        QTest::newRow("ascii delete") << hex("7F20") << ascii << u". "_qs;

        QTest::newRow("utf8 plain ascii unchanged") << QByteArray("AT+OK\t1\r\n") << utf8 << u"AT+OK\\t1\\r\\n"_qs;
        QTest::newRow("utf8 chinese") << u"温度 23℃\r\n"_qs.toUtf8() << utf8 << u"温度 23℃\\r\\n"_qs;
        QTest::newRow("utf8 four-byte") << hex("F09F9880") << utf8 << u"😀"_qs;
        QTest::newRow("utf8 stray bytes") << hex("41FF80C042") << utf8 << u"A...B"_qs;
        QTest::newRow("utf8 overlong") << hex("C0AF") << utf8 << u".."_qs;
        QTest::newRow("utf8 surrogate") << hex("EDA080") << utf8 << u"..."_qs;
        QTest::newRow("utf8 past U+10FFFF") << hex("F4908080") << utf8 << u"...."_qs;
        QTest::newRow("utf8 broken sequence resyncs") << hex("E4BD41") << utf8 << u"..A"_qs;
        QTest::newRow("utf8 unfinished at the end") << hex("41E4BD") << utf8 << u"A.."_qs;
        QTest::newRow("utf8 control characters") << hex("00C2851B") << utf8 << u"..."_qs;

        QTest::newRow("gb18030 chinese") << hex("C4E3BAC30D0A") << gb << u"你好\\r\\n"_qs;
        QTest::newRow("gb18030 gbk euro") << hex("80A2E3") << gb << u".€"_qs;
        QTest::newRow("gb18030 four-byte") << hex("9439FC36") << gb << u"😀"_qs;
        QTest::newRow("gb18030 bad second byte") << hex("C420FF") << gb << u". ."_qs;
        QTest::newRow("gb18030 unassigned four-byte") << hex("8431A530") << gb << u"."_qs;
        QTest::newRow("gb18030 unfinished at the end") << hex("41C4") << gb << u"A."_qs;
        QTest::newRow("gb18030 of utf-8 bytes is not utf-8") << u"你"_qs.toUtf8() << gb << u"浣."_qs;
    }
    void display()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, encoding);
        QTEST(TextCodec::display(bytes, encoding), "shown");
    }

    void decodeAndEncode_data()
    {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("utf8") << TextEncoding::utf8 << u"你好€😀\r\n"_qs << hex("E4BDA0E5A5BDE282ACF09F98800D0A");
        QTest::newRow("gb18030") << TextEncoding::gb18030 << u"你好€😀\r\n"_qs << hex("C4E3BAC3A2E39439FC360D0A");
        // ASCII reads and sends text as UTF-8 did before: nothing typed is lost.
        QTest::newRow("ascii") << TextEncoding::ascii << u"AT 你"_qs << hex("415420E4BDA0");
    }
    void decodeAndEncode()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(TextCodec::encode(text, encoding), bytes);
        QCOMPARE(TextCodec::decode(bytes, encoding), text);
    }

    // The mark reads the same at the start of a piece as anywhere else, so
    // bytes decoded in two pieces give the text they give whole.
    void byteOrderMarkReadsTheSameWhereverItFalls_data()
    {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("utf8") << TextEncoding::utf8 << hex("EFBBBF");
        QTest::newRow("gb18030") << TextEncoding::gb18030 << hex("84319533");
    }
    void byteOrderMarkReadsTheSameWhereverItFalls()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, mark);
        const QByteArray bytes = "A" + mark + mark + "\xFF" + mark + "B";
        const QString whole = TextCodec::decode(bytes, encoding);
        QCOMPARE(whole, u"A\uFEFF\uFEFF\uFFFD\uFEFFB"_qs);
        for (const qsizetype cut : {qsizetype(1), 1 + mark.size(), 2 + 2 * mark.size()}) {
            QCOMPARE(TextCodec::decode(bytes.first(cut), encoding) + TextCodec::decode(bytes.sliced(cut), encoding),
                     whole);
        }
    }

    void decodeReplacesWhatDoesNotDecode()
    {
        QCOMPARE(TextCodec::decode(hex("50FF4B"), TextEncoding::utf8), u"P\uFFFDK"_qs);
        QCOMPARE(TextCodec::decode(hex("50C4"), TextEncoding::gb18030), u"P\uFFFD"_qs);
    }

    void cutBefore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<qsizetype>("cut");
        const QByteArray ni = u"你"_qs.toUtf8();
        QTest::newRow("utf8 before a split character") << "ab" + ni << qsizetype(3) << TextEncoding::utf8 << qsizetype(2);
        QTest::newRow("utf8 one byte short") << "ab" + ni << qsizetype(4) << TextEncoding::utf8 << qsizetype(2);
        QTest::newRow("utf8 whole character") << "ab" + ni + "c" << qsizetype(5) << TextEncoding::utf8 << qsizetype(5);
        QTest::newRow("utf8 stray bytes stand alone") << hex("FFFFFF") << qsizetype(2) << TextEncoding::utf8 << qsizetype(2);
        // An unfinished character at the very end may still be completed by the next read.
        QTest::newRow("utf8 unfinished at the limit") << hex("61E4BD") << qsizetype(3) << TextEncoding::utf8 << qsizetype(1);
        QTest::newRow("gb18030 two-byte") << hex("61C4E3") << qsizetype(2) << TextEncoding::gb18030 << qsizetype(1);
        QTest::newRow("gb18030 four-byte") << hex("619439FC3662") << qsizetype(4) << TextEncoding::gb18030
                                           << qsizetype(1);
        QTest::newRow("gb18030 whole") << hex("619439FC3662") << qsizetype(5) << TextEncoding::gb18030 << qsizetype(5);
        QTest::newRow("ascii cuts anywhere") << "ab" + ni << qsizetype(3) << TextEncoding::ascii << qsizetype(3);
        QTest::newRow("limit past the end") << QByteArray("abc") << qsizetype(10) << TextEncoding::utf8 << qsizetype(3);
    }
    void unfinishedTail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<qsizetype>("tail");
        const auto utf8 = TextEncoding::utf8;
        const auto gb = TextEncoding::gb18030;
        QTest::newRow("utf8 whole") << u"a温"_qs.toUtf8() << utf8 << qsizetype(0);
        QTest::newRow("utf8 lead byte") << hex("61E6") << utf8 << qsizetype(1);
        QTest::newRow("utf8 two of three") << hex("61E6B8") << utf8 << qsizetype(2);
        QTest::newRow("utf8 three of four") << hex("F09F98") << utf8 << qsizetype(3);
        QTest::newRow("utf8 stray continuation") << hex("6180") << utf8 << qsizetype(0);
        QTest::newRow("utf8 broken lead") << hex("61FF") << utf8 << qsizetype(0);
        QTest::newRow("gb18030 whole two-byte") << hex("61CEC2") << gb << qsizetype(0);
        QTest::newRow("gb18030 lead byte") << hex("61CE") << gb << qsizetype(1);
        // The second byte of a whole character is in the lead range too.
        QTest::newRow("gb18030 trail looks like a lead") << hex("CECE") << gb << qsizetype(0);
        QTest::newRow("gb18030 three of four") << hex("619439FC") << gb << qsizetype(3);
        QTest::newRow("ascii never waits") << hex("61E6") << TextEncoding::ascii << qsizetype(0);
        QTest::newRow("empty") << QByteArray() << utf8 << qsizetype(0);
    }
    void unfinishedTail()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, encoding);
        QTEST(TextCodec::unfinishedTail(bytes, encoding), "tail");
    }

    void cutBefore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, limit);
        QFETCH(TextEncoding, encoding);
        QTEST(TextCodec::cutBefore(bytes, limit, encoding), "cut");
    }
};

QTEST_GUILESS_MAIN(TestTextCodec)
#include "test_text_codec.moc"
