/*
 * Checks AdCodec on hand-written advertising payloads, in which each structure is a length byte, a
 * type byte and length minus one bytes of data. A table gives the name, UUIDs, service data and
 * manufacturer data that parse() should find, and smaller tests cover where walk() stops and how
 * expandUuid() writes its result. The last test feeds parse() random bytes and checks only the
 * rules that hold for any input.
 */
#include "codec/ad_codec.h"

#include <QRandomGenerator>
#include <QTest>

using ByteMap = QMap<QString, QByteArray>;
using CompanyMap = QMap<int, QByteArray>;
// The aliases are needed because the comma in QMap<QString, QByteArray> would split the macro's
// argument in two.
Q_DECLARE_METATYPE(ByteMap)
Q_DECLARE_METATYPE(CompanyMap)

namespace {

const QString uartService = QStringLiteral("6E400001-B5A3-F393-E0A9-E50E24DCCA9E");
// The same UUID as it travels: little-endian.
const char *const uartServiceWire = "9ECADC240EE5A9E093F3A3B501 00406E";

// Spaces only make the bytes easier to read: "02 01 06" gives three bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace

class TestAdCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("name"); // "-" for none
        QTest::addColumn<QStringList>("uuids");
        QTest::addColumn<ByteMap>("serviceData");
        QTest::addColumn<CompanyMap>("manufacturer");
        const QString none = QStringLiteral("-");
        const QString x180f = QStringLiteral("0x180F");

        // UUIDs travel little-endian, so 0F 18 reads as 0x180F. The flags structure 02 01 06 adds
        // nothing to the result.
        QTest::newRow("flags, 16-bit list, name") << hex("02 01 06 03 03 0F 18 04 09 41 42 43") << QStringLiteral("ABC")
                                                  << QStringList{x180f} << ByteMap{} << CompanyMap{};
        // Length 5 covers the type, two bytes of company id (4C 00 is 0x004C) and two bytes of
        // data.
        QTest::newRow("manufacturer data") << hex("05 FF 4C 00 02 15") << none << QStringList{} << ByteMap{}
                                           << CompanyMap{{0x004C, hex("02 15")}};
        // Length 3 leaves no room after the UUID, yet the key must still be there with an empty
        // value.
        QTest::newRow("service data, empty value") << hex("03 16 0F 18") << none << QStringList{x180f}
                                                   << ByteMap{{x180f, {}}} << CompanyMap{};
        // Service data adds its UUID to the list only if it is not there yet. A repeat within a
        // list structure is kept, as a later row shows.
        QTest::newRow("service data key listed once") << hex("03 03 0F 18 04 16 0F 18 64") << none
                                                      << QStringList{x180f} << ByteMap{{x180f, hex("64")}}
                                                      << CompanyMap{};
        // The last structure claims 5 bytes but only 3 follow. It is dropped whole, with no
        // partial name "AB", and what came before it stays.
        QTest::newRow("truncated last structure") << hex("03 03 0F 18 05 09 41 42") << none << QStringList{x180f}
                                                  << ByteMap{} << CompanyMap{};
        // A zero length ends the walk, so the valid list behind it is not read.
        QTest::newRow("zero length first") << hex("00 03 03 0F 18") << none << QStringList{} << ByteMap{}
                                           << CompanyMap{};
        QTest::newRow("empty payload") << QByteArray() << none << QStringList{} << ByteMap{} << CompanyMap{};
        // C3 and A9 are dropped as single bytes and not decoded together as UTF-8, which leaves 48
        // and 69, "Hi".
        QTest::newRow("non-printable name bytes") << hex("05 09 48 C3 A9 69") << QStringLiteral("Hi") << QStringList{}
                                                  << ByteMap{} << CompanyMap{};
        QTest::newRow("three-space name") << hex("04 09 20 20 20") << none << QStringList{} << ByteMap{}
                                          << CompanyMap{};
        // The first structure gives "A". The second has nothing printable, and it still replaces
        // the first, so no name remains.
        QTest::newRow("later name wins, even blank") << hex("02 08 41 02 09 01") << none << QStringList{} << ByteMap{}
                                                     << CompanyMap{};
        // Five data bytes make two whole UUIDs, and the odd 0A is ignored.
        QTest::newRow("16-bit odd byte, duplicates kept") << hex("06 02 0F 18 0F 18 0A") << none
                                                          << QStringList{x180f, x180f} << ByteMap{} << CompanyMap{};
        // Seven data bytes hold one group of four; the other three are ignored.
        QTest::newRow("32-bit, partial group ignored")
            << hex("08 05 78 56 34 12 01 02 03") << none << QStringList{QStringLiteral("0x12345678")} << ByteMap{}
            << CompanyMap{};
        // Length 0x11 is 17: the type and the 16 bytes of the UUID.
        QTest::newRow("128-bit list") << hex("11 07") + hex(uartServiceWire) << none << QStringList{uartService}
                                      << ByteMap{} << CompanyMap{};
        // One more than the list above, 0x12, for the single value byte 07.
        QTest::newRow("128-bit service data") << hex("12 21") + hex(uartServiceWire) + hex("07") << none
                                              << QStringList{uartService} << ByteMap{{uartService, hex("07")}}
                                              << CompanyMap{};
        QTest::newRow("32-bit service data") << hex("06 20 78 56 34 12 AA") << none
                                             << QStringList{QStringLiteral("0x12345678")}
                                             << ByteMap{{QStringLiteral("0x12345678"), hex("AA")}} << CompanyMap{};
        // For both maps the second structure replaces the first value, while the UUID is listed
        // once.
        QTest::newRow("later entries win") << hex("04 FF 4C 00 01 04 FF 4C 00 02 04 16 0F 18 01 04 16 0F 18 02")
                                           << none << QStringList{x180f} << ByteMap{{x180f, hex("02")}}
                                           << CompanyMap{{0x004C, hex("02")}};
        // One byte of a 2-byte UUID, one of a 2-byte company id, and three of a 4-byte UUID: each
        // structure is skipped without a trace.
        QTest::newRow("too short for its type") << hex("02 16 0F 02 FF 4C 04 20 01 02 03") << none << QStringList{}
                                                << ByteMap{} << CompanyMap{};
        QTest::newRow("tx power and unknown types ignored") << hex("02 0A F4 03 2A 01 02") << none << QStringList{}
                                                            << ByteMap{} << CompanyMap{};
    }
    void parse()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, name);
        QFETCH(QStringList, uuids);
        QFETCH(ByteMap, serviceData);
        QFETCH(CompanyMap, manufacturer);

        const ParsedAdv parsed = AdCodec::parse(payload);
        // No row may use a real name "-", since it would look the same as no name.
        QCOMPARE(parsed.name.value_or(QStringLiteral("-")), name);
        QCOMPARE(parsed.serviceUuids, uuids);
        QCOMPARE(parsed.serviceData, serviceData);
        QCOMPARE(parsed.manufacturerData, manufacturer);
    }

    void walkStopsAtZeroLength()
    {
        // The 00 after the second structure stops the walk before 05 09 41 is looked at.
        const QList<AdSection> sections = AdCodec::walk(hex("02 01 06 03 03 0F 18 00 05 09 41"));
        QCOMPARE(sections, (QList<AdSection>{{0x01, hex("06")}, {0x03, hex("0F 18")}}));
    }

    void expandUuid_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("16-bit with prefix") << QStringLiteral("0x180f")
                                            << QStringLiteral("0000180F-0000-1000-8000-00805F9B34FB");
        QTest::newRow("16-bit bare") << QStringLiteral("ffe0") << QStringLiteral("0000FFE0-0000-1000-8000-00805F9B34FB");
        QTest::newRow("128-bit upper-cased") << QStringLiteral("a1b2c3d4-e5e6-a7a8-b9ba-bcbdbebfc0c1")
                                             << QStringLiteral("A1B2C3D4-E5E6-A7A8-B9BA-BCBDBEBFC0C1");
        // Only 16-bit values are put into the long form. This one is just upper-cased, prefix
        // included.
        QTest::newRow("32-bit keeps its prefix") << QStringLiteral("0x12345678") << QStringLiteral("0X12345678");
    }
    void expandUuid()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(AdCodec::expandUuid(input), expected);
    }

    // Whatever arrives over the air, parsing finishes and keeps its promises.
    void randomPayloadsNeverBreakIt()
    {
        // A fixed seed repeats the same payloads on each run, so a failure can be reproduced.
        QRandomGenerator random(20240607);
        for (int round = 0; round < 20000; ++round) {
            // The upper bound is excluded: lengths run from 0 to 63, the empty payload among them.
            QByteArray payload(random.bounded(0, 64), Qt::Uninitialized);
            for (char &byte : payload)
                byte = static_cast<char>(random.bounded(256));
            const ParsedAdv parsed = AdCodec::parse(payload);
            if (parsed.name) {
                // A name is either absent or has something visible in it; it is never blank.
                QVERIFY(!parsed.name->trimmed().isEmpty());
                for (QChar c : *parsed.name)
                    QVERIFY(c.unicode() >= 0x20 && c.unicode() <= 0x7E);
            }
            for (const QString &key : parsed.serviceData.keys())
                QVERIFY(parsed.serviceUuids.contains(key));
        }
    }
};

QTEST_GUILESS_MAIN(TestAdCodec)
#include "test_ad_codec.moc"
