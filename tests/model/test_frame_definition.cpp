/*
 * Checks FrameDefinition::validate() with a table in which a row pairs a definition with the
 * expected refusal. A row starts from the base built by with(), and its lambda changes what the
 * row is about, with checksum() and field() as shorthand. The refusals are compared word for word,
 * so a message reworded in validate() must be reworded here too.
 */
#include "model/frame_definition.h"

#include <QTest>

#include <functional>

// QTest columns carry their values in a QVariant, which needs this declaration; it has to stand at
// global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(FrameDefinition)

namespace {

// Sets a two-byte header and a two-byte end marker whatever the kind of length, then runs change
// last so that a row can overwrite them. Members not set here keep the defaults of
// FrameDefinition, on which the fixed-size rows below depend.
FrameDefinition with(FrameLength length, const std::function<void(FrameDefinition &)> &change)
{
    FrameDefinition d;
    d.length = length;
    d.header = QByteArray::fromHex("AA55");
    d.endMarker = QByteArray::fromHex("0D0A");
    change(d);
    return d;
}

// Offsets below zero count from the end of the frame, -1 being its last byte, and the byte at "to"
// still belongs to the range.
void checksum(FrameDefinition &d, CrcMode mode, int from, int to, int at)
{
    d.checksum = mode;
    d.checksumFrom = from;
    d.checksumTo = to;
    d.checksumAt = at;
}

// Fields made here share the name "t", which the expected messages quote; a row with two
// acceptable fields must rename one of them.
FieldDefinition field(FieldType type, int offset)
{
    FieldDefinition f;
    f.name = QStringLiteral("t");
    f.type = type;
    f.offset = offset;
    return f;
}

} // namespace

class TestFrameDefinition : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesWhatCannotWork_data()
    {
        QTest::addColumn<FrameDefinition>("definition");
        QTest::addColumn<QString>("refusal");
        using L = FrameLength;
        const auto none = [](FrameDefinition &) {};
        QTest::newRow("fixed size") << with(L::fixed, none) << QString();
        QTest::newRow("length field") << with(L::lengthField, [](auto &d) { d.lengthOffset = 2; }) << QString();
        QTest::newRow("end marker") << with(L::endMarker, none) << QString();
        QTest::newRow("checksum offsets unused without a checksum")
            << with(L::fixed, [](auto &d) { d.checksumAt = 100; }) << QString();
        // The last four bytes are the two of the CRC at -4 and -3 and the two of the end marker,
        // so a range ending at -5 stops just before the CRC.
        QTest::newRow("checksum from the start to before its place at the end")
            << with(L::endMarker, [](auto &d) { checksum(d, CrcMode::crc16Modbus, 0, -5, -4); }) << QString();
        QTest::newRow("fields at both ends")
            << with(L::fixed, [](auto &d) { d.fields = {field(FieldType::u16, 0), field(FieldType::u16, -2)};
                                            d.fields[1].name = QStringLiteral("u"); })
            << QString();

        QTest::newRow("header of 9 bytes") << with(L::fixed, [](auto &d) { d.header = QByteArray(9, 'h'); })
                                           << QStringLiteral("帧头最多 8 个字节");
        QTest::newRow("fixed size 0") << with(L::fixed, [](auto &d) { d.fixedSize = 0; })
                                      << QStringLiteral("固定长度须在 1 到 65536 字节之间");
        QTest::newRow("fixed size above 64 KiB") << with(L::fixed, [](auto &d) { d.fixedSize = 65537; })
                                                 << QStringLiteral("固定长度须在 1 到 65536 字节之间");
        // One byte cannot hold the two-byte header AA 55 of the base definition.
        QTest::newRow("header longer than the fixed size") << with(L::fixed, [](auto &d) { d.fixedSize = 1; })
                                                           << QStringLiteral("帧头比固定长度还长");
        QTest::newRow("3-byte length field") << with(L::lengthField, [](auto &d) { d.lengthSize = 3; })
                                             << QStringLiteral("长度字段须为 1、2 或 4 个字节");
        QTest::newRow("length field before the frame") << with(L::lengthField, [](auto &d) { d.lengthOffset = -1; })
                                                       << QStringLiteral("长度字段超出帧");
        // Two bytes at offset 65535 would take up indexes 65535 and 65536, but a frame of 65536
        // bytes ends at index 65535.
        QTest::newRow("length field past the longest frame")
            << with(L::lengthField, [](auto &d) { d.lengthOffset = 65535; d.lengthSize = 2; })
            << QStringLiteral("长度字段超出帧");
        QTest::newRow("no end marker") << with(L::endMarker, [](auto &d) { d.endMarker.clear(); })
                                       << QStringLiteral("结束标记须为 1 到 8 个字节");
        QTest::newRow("end marker of 9 bytes") << with(L::endMarker, [](auto &d) { d.endMarker = QByteArray(9, 'e'); })
                                               << QStringLiteral("结束标记须为 1 到 8 个字节");
        // As "to" is inclusive, 8 asks for a ninth byte. This row and the next one need a default
        // fixed size of at most 8.
        QTest::newRow("checksum range past a fixed frame")
            << with(L::fixed, [](auto &d) { checksum(d, CrcMode::sum8, 0, 8, 1); }) << QStringLiteral("校验范围超出帧");
        QTest::newRow("checksum range before a fixed frame")
            << with(L::fixed, [](auto &d) { checksum(d, CrcMode::sum8, -9, 5, 7); }) << QStringLiteral("校验范围超出帧");
        QTest::newRow("checksum range backwards")
            << with(L::fixed, [](auto &d) { checksum(d, CrcMode::sum8, 5, 2, 7); }) << QStringLiteral("校验范围超出帧");
        // The length of such a frame is not known in advance, yet two offsets from the same end
        // can be compared: -5 lies before -3.
        QTest::newRow("checksum range backwards from the end")
            << with(L::endMarker, [](auto &d) { checksum(d, CrcMode::sum8, -3, -5, 0); })
            << QStringLiteral("校验范围超出帧");
        // A CRC-32 takes four bytes, here 6 to 9, which is more than the default frame holds.
        QTest::newRow("checksum value past a fixed frame")
            << with(L::fixed, [](auto &d) { checksum(d, CrcMode::crc32, 0, 3, 6); })
            << QStringLiteral("校验值的位置超出帧");
        QTest::newRow("checksum value reaching past the end")
            << with(L::lengthField, [](auto &d) { checksum(d, CrcMode::crc16Ccitt, 0, -3, -1); })
            << QStringLiteral("校验值的位置超出帧");
        QTest::newRow("checksum over itself")
            << with(L::fixed, [](auto &d) { checksum(d, CrcMode::crc16Modbus, 0, -1, -2); })
            << QStringLiteral("校验值落在它所校验的字节之中");
        // The range covers bytes -6 to -3 and the CRC lies at -4 and -3, so both of its bytes
        // would be part of their own input.
        QTest::newRow("checksum over itself, counted from the end")
            << with(L::endMarker, [](auto &d) { checksum(d, CrcMode::crc16Modbus, -6, -3, -4); })
            << QStringLiteral("校验值落在它所校验的字节之中");
        QTest::newRow("field without a name")
            << with(L::fixed, [](auto &d) { d.fields = {field(FieldType::u8, 0)}; d.fields[0].name = QStringLiteral(" "); })
            << QStringLiteral("每个字段都要有名称");
        QTest::newRow("bits of a float")
            << with(L::fixed, [](auto &d) { d.fields = {field(FieldType::f32, 0)}; d.fields[0].bits = 3; })
            << QStringLiteral("字段「t」是浮点数，不能只取其中几位");
        // Bits 4 to 8 are asked for, but a u8 ends at bit 7.
        QTest::newRow("bits past the integer")
            << with(L::fixed, [](auto &d) { d.fields = {field(FieldType::u8, 0)}; d.fields[0].firstBit = 4;
                                            d.fields[0].bits = 5; })
            << QStringLiteral("字段「t」所取的位超出 u8");
        QTest::newRow("field past a fixed frame") << with(L::fixed, [](auto &d) { d.fields = {field(FieldType::u32, 6)}; })
                                                  << QStringLiteral("字段「t」超出帧");
        QTest::newRow("field reaching past the end")
            << with(L::endMarker, [](auto &d) { d.fields = {field(FieldType::u16, -1)}; }) << QStringLiteral("字段「t」超出帧");
        QTest::newRow("two fields of one name")
            << with(L::fixed, [](auto &d) { d.fields = {field(FieldType::u8, 0), field(FieldType::u8, 1)}; })
            << QStringLiteral("字段名「t」重复");
    }

    void refusesWhatCannotWork()
    {
        QFETCH(FrameDefinition, definition);
        QFETCH(QString, refusal);
        // validate() returns no value for a usable definition; value_or turns that into the empty
        // string that stands for acceptance in the table.
        QCOMPARE(definition.validate().value_or(QString()), refusal);
    }
};

QTEST_GUILESS_MAIN(TestFrameDefinition)
#include "test_frame_definition.moc"
