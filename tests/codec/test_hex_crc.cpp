#include "codec/crc.h"
#include "codec/hex.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(CrcMode)

namespace {
std::optional<QByteArray> bytes(const char *hex) { return QByteArray::fromHex(hex); }
} // namespace

class TestHexCrc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tryParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QByteArray>>("expected");
        QTest::newRow("0x prefixes and separators") << QStringLiteral("0x01, 0x02;0x03") << bytes("010203");
        QTest::newRow("dash underscore bar") << QStringLiteral("AA-BB_CC|DD") << bytes("AABBCCDD");
        QTest::newRow("odd length") << QStringLiteral("ABC") << bytes("0ABC");
        QTest::newRow("escapes") << QStringLiteral("41\\r\\n") << bytes("410D0A");
        QTest::newRow("tab escape") << QStringLiteral("\\t") << bytes("09");
        QTest::newRow("empty") << QString() << bytes("");
        QTest::newRow("blank") << QStringLiteral(" \t\n") << bytes("");
        QTest::newRow("unicode spaces") << QStringLiteral("01\u00A002\u300003") << bytes("010203");
        QTest::newRow("not hex") << QStringLiteral("GG") << std::optional<QByteArray>();
        QTest::newRow("unknown escape") << QStringLiteral("12\\x") << std::optional<QByteArray>();
        QTest::newRow("upper-case escape unknown") << QStringLiteral("\\R") << std::optional<QByteArray>();
        QTest::newRow("inner 0x deleted") << QStringLiteral("10x5") << bytes("15");
        QTest::newRow("lower case") << QStringLiteral("ab cd") << bytes("ABCD");
        QTest::newRow("text") << QStringLiteral("hello") << std::optional<QByteArray>();
    }
    void tryParse()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QByteArray>, expected);
        QCOMPARE(Hex::tryParse(text), expected);
    }

    void parseStrict_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QByteArray>>("expected");
        QTest::newRow("pairs") << QStringLiteral("0D 0A") << bytes("0D0A");
        QTest::newRow("commas") << QStringLiteral("0D,0A") << bytes("0D0A");
        QTest::newRow("odd") << QStringLiteral("0D0") << std::optional<QByteArray>();
        QTest::newRow("prefix") << QStringLiteral("0x0D") << std::optional<QByteArray>();
        QTest::newRow("semicolon") << QStringLiteral("0D;0A") << std::optional<QByteArray>();
        QTest::newRow("hyphen") << QStringLiteral("0D-0A") << std::optional<QByteArray>();
        QTest::newRow("empty") << QString() << bytes("");
    }
    void parseStrict()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QByteArray>, expected);
        QCOMPARE(Hex::parseStrict(text), expected);
    }

    void format()
    {
        QCOMPARE(Hex::format(QByteArray::fromHex("01AB"), QString()), QStringLiteral("01AB"));
        QCOMPARE(Hex::format(QByteArray::fromHex("01AB")), QStringLiteral("01 AB"));
        QCOMPARE(Hex::format(QByteArray()), QString());
        QCOMPARE(Hex::format(QByteArray::fromHex("00FF10"), QStringLiteral(":")), QStringLiteral("00:FF:10"));
    }

    void valueBytes()
    {
        QCOMPARE(Hex::valueBytes(0x12345678, 4, false), QByteArray::fromHex("12345678"));
        QCOMPARE(Hex::valueBytes(0x12345678, 4, true), QByteArray::fromHex("78563412"));
        QCOMPARE(Hex::valueBytes(0x1234, 1, false), QByteArray::fromHex("34"));
        QCOMPARE(Hex::valueBytes(0x1234, 0, true), QByteArray());
        // Wider than the value: leading zero bytes.
        QCOMPARE(Hex::valueBytes(0x0102030405060708, 10, false), QByteArray::fromHex("00000102030405060708"));
        QCOMPARE(Hex::valueBytes(0x0102030405060708, 9, true), QByteArray::fromHex("080706050403020100"));
    }

    void compute_data()
    {
        QTest::addColumn<CrcMode>("mode");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("swap");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray check("123456789");
        QTest::newRow("sum8 check") << CrcMode::sum8 << check << false << QByteArray::fromHex("DD");
        QTest::newRow("xor8 check") << CrcMode::xor8 << check << false << QByteArray::fromHex("31");
        QTest::newRow("crc8 check") << CrcMode::crc8 << check << false << QByteArray::fromHex("F4");
        QTest::newRow("modbus check") << CrcMode::crc16Modbus << check << false << QByteArray::fromHex("4B37");
        QTest::newRow("ccitt check") << CrcMode::crc16Ccitt << check << false << QByteArray::fromHex("29B1");
        QTest::newRow("crc32 check") << CrcMode::crc32 << check << false << QByteArray::fromHex("CBF43926");
        QTest::newRow("crc32 check swapped") << CrcMode::crc32 << check << true << QByteArray::fromHex("2639F4CB");
        const QByteArray modbusFrame = QByteArray::fromHex("010300000001");
        QTest::newRow("modbus frame") << CrcMode::crc16Modbus << modbusFrame << false << QByteArray::fromHex("0A84");
        QTest::newRow("modbus frame swapped") << CrcMode::crc16Modbus << modbusFrame << true << QByteArray::fromHex("840A");
        QTest::newRow("crc32 empty") << CrcMode::crc32 << QByteArray() << false << QByteArray::fromHex("00000000");
        QTest::newRow("ccitt empty") << CrcMode::crc16Ccitt << QByteArray() << false << QByteArray::fromHex("FFFF");
        QTest::newRow("modbus empty") << CrcMode::crc16Modbus << QByteArray() << false << QByteArray::fromHex("FFFF");
        QTest::newRow("xor8 empty") << CrcMode::xor8 << QByteArray() << false << QByteArray::fromHex("00");
        QTest::newRow("sum8 wraps") << CrcMode::sum8 << QByteArray::fromHex("FF02") << false << QByteArray::fromHex("01");
        QTest::newRow("none") << CrcMode::none << check << true << QByteArray();
    }
    void compute()
    {
        QFETCH(CrcMode, mode);
        QFETCH(QByteArray, input);
        QFETCH(bool, swap);
        QFETCH(QByteArray, expected);
        const CrcResult result = Crc::compute(mode, input, swap);
        QCOMPARE(result.bytes, expected);
        QCOMPARE(result.bytes.size(), width(mode));
    }

    void noneHexText() { QCOMPARE(Crc::compute(CrcMode::none, "abc", false).hexText(), QStringLiteral("0x")); }
};

QTEST_GUILESS_MAIN(TestHexCrc)
#include "test_hex_crc.moc"
