// Received bytes cut by a frame definition or as Modbus: each frame is a row
// that says what it carries (its fields, or its Modbus message) with its
// checksum verdict, bytes that made no frame are rows marked as such, field
// values go to the plot, and changing the framing loses no held byte.
#include "codec/crc.h"
#include "session/app_state.h"
#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// AA 55, a length byte counting the bytes after it, temp (i16, × 0.1 °C) and
// rpm (u16), little-endian, then CRC-16/MODBUS low byte first.
FrameDefinition sensorFrame()
{
    FrameDefinition definition;
    definition.header = QByteArray::fromHex("AA55");
    definition.length = FrameLength::lengthField;
    definition.lengthOffset = 2;
    definition.lengthSize = 1;
    definition.lengthCounts = LengthCounts::payload;
    definition.checksum = CrcMode::crc16Modbus;
    definition.checksumFrom = 0;
    definition.checksumTo = -3;
    definition.checksumAt = -2;
    definition.checksumOrder = ByteOrder::little;
    definition.fields = {FieldDefinition{u"temp"_qs, 3, FieldType::i16, ByteOrder::little, 0, 0, 0.1, 0, u"°C"_qs},
                         FieldDefinition{u"rpm"_qs, 5, FieldType::u16}};
    return definition;
}

QByteArray sensorBytes(qint16 temp, quint16 rpm)
{
    QByteArray frame = QByteArray::fromHex("AA5506");
    frame += char(temp & 0xFF);
    frame += char((temp >> 8) & 0xFF);
    frame += char(rpm & 0xFF);
    frame += char(rpm >> 8);
    return frame + Crc::compute(CrcMode::crc16Modbus, frame, true).bytes;
}

QList<LogLine> rxLines(const AppState &state)
{
    QList<LogLine> lines;
    for (const LogLine &line : state.logs) {
        if (line.dir == LogDir::rx)
            lines << line;
    }
    return lines;
}

} // namespace

class TestMessageRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void definedFramesShowTheirFields()
    {
        AppState state;
        state.logs.clear();
        state.settings.receive.framing = Framing::definition;
        state.settings.receive.frameDefinition = sensorFrame();
        QSignalSpy values(&state, &AppState::rxValues);
        const QByteArray noise = QByteArray::fromHex("0D0A3F");
        // Split across chunks, with noise between the frames.
        const QByteArray stream = sensorBytes(235, 1200) + noise + sensorBytes(-12, 65535);
        for (qsizetype at = 0; at < stream.size(); at += 5)
            state.onRxRaw(stream.mid(at, 5));

        const QList<LogLine> lines = rxLines(state);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].data, std::optional(sensorBytes(235, 1200)));
        QCOMPARE(lines[0].cut, std::optional(LogLine::Cut::frame));
        QCOMPARE(lines[0].meaning, u"temp=23.5 °C  rpm=1200"_qs);
        QCOMPARE(lines[0].checksumOk, std::optional(true));
        QCOMPARE(lines[1].data, std::optional(noise));
        QCOMPARE(lines[1].cut, std::optional(LogLine::Cut::skipped));
        QVERIFY(lines[1].meaning.isEmpty());
        QCOMPARE(lines[2].meaning, u"temp=-1.2 °C  rpm=65535"_qs);
        QCOMPARE(state.rxBytes, stream.size());
        QCOMPARE(state.rxFrames, 3);

        // Each frame's values, named by their fields, for the plot.
        QCOMPARE(values.size(), 2);
        const auto first = values.first().first().value<QList<PlotLine::Value>>();
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[0].name, u"temp"_qs);
        QCOMPARE(first[0].value, 23.5);
        QCOMPARE(first[0].unit, u"°C"_qs);
        QCOMPARE(first[1].name, u"rpm"_qs);
        QCOMPARE(first[1].value, 1200.0);
    }

    void aFrameWhoseRestNeverComesIsShownAsItCame()
    {
        AppState state;
        state.logs.clear();
        state.settings.receive.framing = Framing::definition;
        state.settings.receive.frameDefinition = sensorFrame();
        state.settings.receive.idleGapMs = 20;
        const QByteArray half = sensorBytes(1, 2).first(5);
        state.onRxRaw(half);
        QVERIFY(rxLines(state).isEmpty());
        QTRY_COMPARE(rxLines(state).size(), 1);
        QCOMPARE(rxLines(state).first().data, std::optional(half));
        QCOMPARE(rxLines(state).first().cut, std::optional(LogLine::Cut::unfinished));
    }

    // Bytes held under one framing come out as rows when another is chosen.
    void changingTheFramingKeepsHeldBytes()
    {
        AppState state;
        state.logs.clear();
        state.settings.receive.framing = Framing::definition;
        state.settings.receive.frameDefinition = sensorFrame();
        state.settings.receive.idleGapMs = 1000;
        state.onRxRaw(sensorBytes(1, 2).first(4));
        state.settings.receive.framing = Framing::idleGap;
        state.onRxRaw(QByteArray("ok"));
        QCOMPARE(rxLines(state).size(), 1);
        QTRY_COMPARE(rxLines(state).size(), 2);
        QCOMPARE(rxLines(state)[0].data, std::optional(sensorBytes(1, 2).first(4)));
        QCOMPARE(rxLines(state)[1].data, std::optional(QByteArray("ok")));
        QVERIFY(!rxLines(state)[1].cut);
    }

    void modbusRowsDescribeTheMessage_data()
    {
        QTest::addColumn<int>("framing");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<QString>("checksum");
        // Read holding registers 0x6B.. of unit 0x11, the textbook Modbus RTU
        // request, with its CRC.
        QTest::newRow("RTU request") << int(Framing::modbusRtu) << QByteArray::fromHex("1103006B00037687")
                                     << u"请求 · 从站 17 · 03 读保持寄存器 · 地址 107 · 数量 3"_qs << u"good"_qs;
        QTest::newRow("RTU bad CRC") << int(Framing::modbusRtu) << QByteArray::fromHex("1103006B00037688")
                                     << u"请求 · 从站 17 · 03 读保持寄存器 · 地址 107 · 数量 3"_qs << u"bad"_qs;
        QTest::newRow("TCP exception") << int(Framing::modbusTcp) << QByteArray::fromHex("000100000003018302")
                                       << u"事务 1 · 响应 · 从站 1 · 03 读保持寄存器 · 异常 02 非法数据地址"_qs
                                       << u"none"_qs;
    }

    void modbusRowsDescribeTheMessage()
    {
        QFETCH(int, framing);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, checksum);
        AppState state;
        state.logs.clear();
        state.settings.receive.framing = Framing(framing);
        state.onRxRaw(bytes);
        QTRY_COMPARE(rxLines(state).size(), 1);
        const LogLine line = rxLines(state).first();
        QCOMPARE(line.data, std::optional(bytes));
        QTEST(line.meaning, "meaning");
        const std::optional<bool> verdict = checksum == u"none"_qs ? std::nullopt : std::optional(checksum == u"good"_qs);
        QCOMPARE(line.checksumOk, verdict);
    }
};

QTEST_MAIN(TestMessageRows)
#include "test_message_rows.moc"
