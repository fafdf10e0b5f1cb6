#include "model/records.h"

#include <QTest>

class TestRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serialSummary_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("defaults") << 115200 << 8 << QStringLiteral("none") << 1 << QStringLiteral("115200 8N1");
        QTest::newRow("one and a half") << 9600 << 7 << QStringLiteral("even") << 3 << QStringLiteral("9600 7E1.5");
        QTest::newRow("odd two") << 19200 << 8 << QStringLiteral("odd") << 2 << QStringLiteral("19200 8O2");
        QTest::newRow("mark") << 4800 << 6 << QStringLiteral("mark") << 1 << QStringLiteral("4800 6M1");
        QTest::newRow("space") << 300 << 5 << QStringLiteral("space") << 1 << QStringLiteral("300 5S1");
        QTest::newRow("unknown parity") << 9600 << 8 << QStringLiteral("EVEN") << 1 << QStringLiteral("9600 8N1");
        QTest::newRow("stop code 0") << 9600 << 8 << QStringLiteral("none") << 0 << QStringLiteral("9600 8N1");
        QTest::newRow("stop code 5") << 9600 << 8 << QStringLiteral("none") << 5 << QStringLiteral("9600 8N1");
    }
    void serialSummary()
    {
        QFETCH(int, baud);
        QFETCH(int, dataBits);
        QFETCH(QString, parity);
        QFETCH(int, stopBits);
        QFETCH(QString, expected);
        SerialParams params;
        params.baud = baud;
        params.dataBits = dataBits;
        params.parity = parity;
        params.stopBits = stopBits;
        QCOMPARE(params.summary(), expected);
    }

    void logLineRenderings()
    {
        LogLine line;
        line.time = QDateTime(QDate(2024, 5, 1), QTime(9, 5, 7, 42));
        QCOMPARE(line.timeText(), QStringLiteral("09:05:07.042"));
        QCOMPARE(line.toHex(), QString());

        line.data = QByteArray::fromHex("41090A0D00FF");
        QCOMPARE(line.toHex(), QStringLiteral("41 09 0A 0D 00 FF"));

        line.data = QByteArray();
        QCOMPARE(line.toHex(), QString());
        line.data = QByteArray::fromHex("0AFF");
        QCOMPARE(line.toHex(), QStringLiteral("0A FF"));
    }

    void shortUuid_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("expected");
        QTest::newRow("base uuid lower case")
            << QStringLiteral("0000ffe1-0000-1000-8000-00805f9b34fb") << QStringLiteral("FFE1");
        QTest::newRow("vendor uuid")
            << QStringLiteral("6E400001-B5A3-F393-E0A9-E50E24DCCA9E") << QStringLiteral("6E400001-B5A3-F393-E0A9-E50E24DCCA9E");
        QTest::newRow("base tail without 0000 head")
            << QStringLiteral("1234ffe1-0000-1000-8000-00805f9b34fb") << QStringLiteral("1234FFE1-0000-1000-8000-00805F9B34FB");
        QTest::newRow("short form stays") << QStringLiteral("ffe0") << QStringLiteral("FFE0");
    }
    void shortUuid()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, expected);
        QCOMPARE((BleService{uuid, {}, {}}.shortUuid()), expected);
        QCOMPARE((BleChar{uuid, {}, {}}.shortUuid()), expected);
    }

    void charCapabilities()
    {
        const BleChar notifyOnly{QStringLiteral("a"), {}, BleProp::notify};
        const BleChar indicate{QStringLiteral("b"), {}, BleProp::indicate | BleProp::read};
        const BleChar writeNoRsp{QStringLiteral("c"), {}, BleProp::writeNoResponse};
        const BleChar readOnly{QStringLiteral("d"), {}, BleProp::read};
        QVERIFY(notifyOnly.canNotify() && !notifyOnly.canWrite());
        QVERIFY(indicate.canNotify() && !indicate.canWrite());
        QVERIFY(writeNoRsp.canWrite() && !writeNoRsp.canNotify());
        QVERIFY(!readOnly.canWrite() && !readOnly.canNotify());
    }

    void bleDeviceCopyWith()
    {
        BleDevice device;
        device.id = QStringLiteral("AA:BB");
        device.name = QStringLiteral("Sensor");
        device.rssi = -70;
        device.connectable = true;
        device.services = {QStringLiteral("ffe0")};
        device.rawName = QStringLiteral("Sensor\x01");
        device.manufacturerData = {{0x004C, QByteArray("\x01\x02", 2)}};
        device.serviceData = {{QStringLiteral("180f"), QByteArray("\x64", 1)}};
        device.advData = QByteArray::fromHex("020106");
        device.scanRspData = QByteArray::fromHex("0709");
        device.advType = 0;

        const BleDevice rssiOnly = device.copyWith({-40});
        BleDevice expected = device;
        expected.rssi = -40;
        QCOMPARE(rssiOnly, expected);

        BleDeviceChanges changes{-50};
        changes.advData = QByteArray();
        changes.name = QStringLiteral("Other");
        const BleDevice replaced = device.copyWith(changes);
        QCOMPARE(replaced.advData, QByteArray());
        QCOMPARE(replaced.name, QStringLiteral("Other"));
        QCOMPARE(replaced.scanRspData, device.scanRspData);
        QCOMPARE(replaced.id, device.id);
        QVERIFY(replaced.connectable);
    }

    void autoReplyCopyWith()
    {
        const AutoReplyRule rule{QStringLiteral("A"), QStringLiteral("B"), true, false, MatchMode::contains, true};
        AutoReplyRule expected = rule;
        expected.enabled = false;
        QCOMPARE(rule.copyWith(false), expected);
    }

    void crcHexText()
    {
        QCOMPARE(CrcResult{QByteArray::fromHex("1234")}.hexText(), QStringLiteral("0x1234"));
        QCOMPARE(CrcResult{}.hexText(), QStringLiteral("0x"));
    }

    void enumIdentifiersRoundTrip()
    {
        QCOMPARE(identifier(BleWriteMode::automatic), QStringLiteral("auto"));
        QCOMPARE(enumFromIdentifier<ChannelKind>(u"tcpClient"), std::optional(ChannelKind::tcpClient));
        QCOMPARE(enumFromIdentifier<ChannelKind>(u"TcpClient"), std::nullopt);
        for (std::size_t i = 0; i < enumCount<CrcMode>(); ++i) {
            const auto mode = static_cast<CrcMode>(i);
            QCOMPARE(enumFromIdentifier<CrcMode>(identifier(mode)), std::optional(mode));
        }
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
