/*
 * Checks how FrameFields reads numbers out of a frame and turns them into display text. Tests
 * build definitions with field(), adjust them and hand them to decode() one at a time, or to
 * decodeAll() and text() for a whole row. The tables cover integer and float types, byte orders,
 * offsets from either end, bit ranges and scaling. A field that does not fit in the frame yields
 * no value and the text "?".
 */
#include "codec/frame_fields.h"

#include <QTest>

#include <cmath>

// Lets the enums be used as columns in the test tables.
Q_DECLARE_METATYPE(FieldType)
Q_DECLARE_METATYPE(ByteOrder)

namespace {

// The first and last bytes, 81 and F8, have their top bit set, so signed reads at either end
// change sign with the byte order.
const char *const sample = "81020304050607F8";

// Leaves the bit range, scale and value offset at their defaults, which the first table relies on
// to get plain values.
FieldDefinition field(FieldType type, ByteOrder order, int offset)
{
    FieldDefinition f;
    f.name = QStringLiteral("v");
    f.type = type;
    f.order = order;
    f.offset = offset;
    return f;
}

} // namespace

class TestFrameFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesEveryTypeAndOrder_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<ByteOrder>("order");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("text");
        constexpr auto little = ByteOrder::little;
        constexpr auto big = ByteOrder::big;
        const QByteArray s = QByteArray::fromHex(sample);
        QTest::newRow("u8") << s << FieldType::u8 << little << 0 << "129";
        // 0x81 is 129 unsigned, and 129 - 256 = -127.
        QTest::newRow("i8") << s << FieldType::i8 << big << 0 << "-127";
        // Bytes 81 02 are 0x0281 = 641 in little-endian order and 0x8102 = 33026 in big-endian.
        QTest::newRow("u16 little") << s << FieldType::u16 << little << 0 << "641";
        QTest::newRow("u16 big") << s << FieldType::u16 << big << 0 << "33026";
        // Bytes 07 F8 read as 0xF807 = 63495, and 63495 - 65536 = -2041.
        QTest::newRow("i16 little") << s << FieldType::i16 << little << 6 << "-2041";
        QTest::newRow("i16 big") << s << FieldType::i16 << big << 6 << "2040";
        QTest::newRow("i16 big, negative") << s << FieldType::i16 << big << 0 << "-32510";
        QTest::newRow("u32 little") << s << FieldType::u32 << little << 0 << "67306113";
        QTest::newRow("u32 big") << s << FieldType::u32 << big << 0 << "2164392708";
        QTest::newRow("i32 little") << s << FieldType::i32 << little << 4 << "-133757435";
        QTest::newRow("i32 big") << s << FieldType::i32 << big << 0 << "-2130574588";
        QTest::newRow("u64 little") << s << FieldType::u64 << little << 0 << "17872260264855011969";
        QTest::newRow("u64 big") << s << FieldType::u64 << big << 0 << "9295995896645158904";
        QTest::newRow("i64 little") << s << FieldType::i64 << little << 0 << "-574483808854539647";
        QTest::newRow("i64 big") << s << FieldType::i64 << big << 0 << "-9150748177064392712";
        // A double cannot hold this number exactly, so the text has to come from the integer
        // itself.
        QTest::newRow("u64 all ones, every digit") << QByteArray(8, char(0xFF)) << FieldType::u64 << big << 0
                                                   << "18446744073709551615";
        QTest::newRow("f32 little") << QByteArray::fromHex("0000BC41") << FieldType::f32 << little << 0 << "23.5";
        // The nearest float to 0.1 becomes about 0.1000000015 as a double, so the text must be
        // rounded to float precision.
        QTest::newRow("f32 big, no float noise") << QByteArray::fromHex("3DCCCCCD") << FieldType::f32 << big << 0
                                                 << "0.1";
        QTest::newRow("f64 big") << QByteArray::fromHex("C037800000000000") << FieldType::f64 << big << 0 << "-23.5";
        QTest::newRow("f64 little") << QByteArray::fromHex("FCA9F1D24D62503F") << FieldType::f64 << little << 0
                                    << "0.001";
        // Negative offsets count from the end: -2 in eight bytes is byte 6, and 07 F8 is 2040.
        QTest::newRow("offset from the end") << s << FieldType::u16 << big << -2 << "2040";
        // Needs bytes 6 to 9, but the last one is 7.
        QTest::newRow("past the end") << s << FieldType::u32 << little << 6 << "?";
        QTest::newRow("from before the start") << s << FieldType::u16 << little << -9 << "?";
        // Starts on the last byte and needs one more; it must not wrap round to the start.
        QTest::newRow("reaching past the end from the end") << s << FieldType::u16 << little << -1 << "?";
    }

    void decodesEveryTypeAndOrder()
    {
        QFETCH(QByteArray, frame);
        QFETCH(FieldType, type);
        QFETCH(ByteOrder, order);
        QFETCH(int, offset);
        QFETCH(QString, text);
        const FrameFields::Value value = FrameFields::decode(field(type, order, offset), frame);
        QCOMPARE(value.text, text);
        QCOMPARE(value.value.has_value(), text != u"?");
        // Two groups are checked by text alone: f32, whose value widened to double differs from
        // the short decimal, and the long 64-bit numbers, which have more digits than a double
        // keeps.
        if (value.value && type != FieldType::f32 && text.size() < 16)
            QCOMPARE(*value.value, text.toDouble());
    }

    void bitsScaleAndOffset_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("firstBit");
        QTest::addColumn<int>("bits");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("valueOffset");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Bits count from the lowest: 0x80A5 shifted right by 5 is 0x405, and its low three bits
        // are 101, or 5.
        QTest::newRow("three bits from bit 5") << QByteArray::fromHex("80A5") << FieldType::u16 << 5 << 3 << 1.0 << 0.0
                                               << 5.0 << "5";
        // The upper four bits of F0 are 1111, which reads as 15 and not as -1.
        QTest::newRow("bits of a signed integer are unsigned")
            << QByteArray::fromHex("F0") << FieldType::i8 << 4 << 4 << 1.0 << 0.0 << 15.0 << "15";
        // The highest bit position there is, where shifts and masks reach the edge of 64 bits.
        QTest::newRow("the top bit of a u64")
            << QByteArray::fromHex("8000000000000000") << FieldType::u64 << 63 << 1 << 1.0 << 0.0 << 1.0 << "1";
        // Zero bits means the whole field is used: 0x00EB is 235, and 235 * 0.1 = 23.5.
        QTest::newRow("tenths") << QByteArray::fromHex("00EB") << FieldType::u16 << 0 << 0 << 0.1 << 0.0 << 23.5
                                << "23.5";
        // 100 * 0.5 - 40 = 10; adding the offset first would give 30.
        QTest::newRow("offset applied after scale")
            << QByteArray::fromHex("0064") << FieldType::i16 << 0 << 0 << 0.5 << -40.0 << 10.0 << "10";
        // The low two bits of 0F are 3, and 3 * 2.5 = 7.5.
        QTest::newRow("scaled bits") << QByteArray::fromHex("0F") << FieldType::u8 << 0 << 2 << 2.5 << 0.0 << 7.5
                                     << "7.5";
    }

    void bitsScaleAndOffset()
    {
        QFETCH(QByteArray, frame);
        QFETCH(FieldType, type);
        QFETCH(int, firstBit);
        QFETCH(int, bits);
        QFETCH(double, scale);
        QFETCH(double, valueOffset);
        QFETCH(double, value);
        QFETCH(QString, text);
        // Big-endian, so the hex in the table reads as the number itself.
        FieldDefinition f = field(type, ByteOrder::big, 0);
        f.firstBit = firstBit;
        f.bits = bits;
        f.scale = scale;
        f.valueOffset = valueOffset;
        const FrameFields::Value decoded = FrameFields::decode(f, frame);
        QVERIFY(decoded.value);
        // Scaling may leave a tiny rounding error in the value, but the text must still match
        // exactly.
        QVERIFY(std::abs(*decoded.value - value) < 1e-9);
        QCOMPARE(decoded.text, text);
    }

    void rowText()
    {
        FieldDefinition temp = field(FieldType::i16, ByteOrder::little, 0);
        temp.name = QStringLiteral("temp");
        temp.scale = 0.1;
        temp.unit = QStringLiteral("°C");
        FieldDefinition rpm = field(FieldType::u16, ByteOrder::big, 2);
        rpm.name = QStringLiteral("rpm");
        // The frame is four bytes long, so a field at offset 4 starts just past its end.
        FieldDefinition missing = field(FieldType::u32, ByteOrder::big, 4);
        missing.name = QStringLiteral("load");
        missing.unit = QStringLiteral("%");
        // EB 00 is 235 little-endian, scaled to 23.5, and 04 B0 is 1200 big-endian.
        const QList<FrameFields::Value> values =
            FrameFields::decodeAll({temp, rpm, missing}, QByteArray::fromHex("EB0004B0"));
        QCOMPARE(values.size(), 3);
        QCOMPARE(values[1].name, QStringLiteral("rpm"));
        QCOMPARE(values[1].value, std::optional<double>(1200));
        // Fields are joined by two spaces, and a unit follows its value after one. The missing
        // field shows "?" without its "%".
        QCOMPARE(FrameFields::text(values), QStringLiteral("temp=23.5 °C  rpm=1200  load=?"));
    }
};

QTEST_GUILESS_MAIN(TestFrameFields)
#include "test_frame_fields.moc"
