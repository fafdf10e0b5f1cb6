#include "codec/modbus.h"
#include "codec/modbus_cutters.h"
#include "support/cut_pieces.h"

#include <QTest>

Q_DECLARE_METATYPE(Modbus::Role)

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Modbus::Role;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Requests and responses of the application protocol's own examples, as RTU
// frames with the CRCs the serial line guide's algorithm gives them.
const char *const readCoilsRequest = "1101001300138E92";
const char *const readCoilsResponse = "110103CD6B054012";
const char *const readHoldingRequest = "1103006B00037687";
const char *const readHoldingResponse = "110306022B00000064C8BA";
const char *const writeSingleRequest = "1106000100039A9B";
const char *const writeMultipleRequest = "11100001000204000A0102C6F0";
const char *const writeMultipleResponse = "1110000100021298";
const char *const exceptionRequest = "0A0104A10001AC63";
const char *const exceptionResponse = "0A8102B053";

QString listed(const QList<quint16> &values)
{
    QStringList texts;
    for (const quint16 value : values)
        texts.append(QString::number(value));
    return texts.join(u' ');
}

QString listed(const QList<bool> &bits)
{
    QString text;
    for (const bool bit : bits)
        text += bit ? u'1' : u'0';
    return text;
}

// What a decoded message says, in one comparable line.
QString summary(const Modbus::Message &m)
{
    QStringList parts;
    parts.append(m.role == Role::request ? QStringLiteral("request") : QStringLiteral("response"));
    if (m.transactionId)
        parts.append(QStringLiteral("tid=%1").arg(*m.transactionId));
    parts.append(QStringLiteral("unit=%1 fn=%2").arg(m.unit).arg(m.function));
    if (m.exceptionCode)
        parts.append(QStringLiteral("exception=%1").arg(*m.exceptionCode));
    if (m.address)
        parts.append(QStringLiteral("address=%1").arg(*m.address));
    if (m.quantity)
        parts.append(QStringLiteral("quantity=%1").arg(*m.quantity));
    if (m.value)
        parts.append(QStringLiteral("value=%1").arg(*m.value));
    if (!m.registers.isEmpty())
        parts.append(QStringLiteral("registers=") + listed(m.registers));
    if (!m.bits.isEmpty())
        parts.append(QStringLiteral("bits=") + listed(m.bits));
    if (m.malformed)
        parts.append(QStringLiteral("malformed"));
    if (m.checksum != ChecksumVerdict::none)
        parts.append(m.checksum == ChecksumVerdict::good ? QStringLiteral("crc good") : QStringLiteral("crc bad"));
    return parts.join(u' ');
}

std::vector<CutPiece> rtuPieces(const QList<QByteArray> &chunks)
{
    ModbusRtuCutter cutter(1750us, 25ms);
    std::vector<CutPiece> pieces;
    for (const QByteArray &chunk : chunks)
        collect(pieces, cutter.push(chunk, RxTime(0)));
    return pieces;
}

} // namespace

class TestModbus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesRtu_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<Role>("expected");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("read coils request") << hex(readCoilsRequest) << Role::request
                                            << "request unit=17 fn=1 address=19 quantity=19 crc good";
        QTest::newRow("read coils response")
            << hex(readCoilsResponse) << Role::response
            << "response unit=17 fn=1 bits=101100111101011010100000 crc good";
        // Three bytes of coils make a response as long as a request: only
        // the expected role tells them apart.
        QTest::newRow("read coils response read as a request")
            << hex(readCoilsResponse) << Role::request << "request unit=17 fn=1 address=973 quantity=27397 crc good";
        QTest::newRow("read holding registers request")
            << hex(readHoldingRequest) << Role::response << "request unit=17 fn=3 address=107 quantity=3 crc good";
        QTest::newRow("read holding registers response")
            << hex(readHoldingResponse) << Role::request << "response unit=17 fn=3 registers=555 0 100 crc good";
        QTest::newRow("write single register")
            << hex(writeSingleRequest) << Role::request << "request unit=17 fn=6 address=1 value=3 crc good";
        QTest::newRow("write single coil on") << hex("110500ACFF004E8B") << Role::response
                                              << "response unit=17 fn=5 address=172 value=65280 crc good";
        QTest::newRow("write multiple registers request")
            << hex(writeMultipleRequest) << Role::response
            << "request unit=17 fn=16 address=1 quantity=2 registers=10 258 crc good";
        QTest::newRow("write multiple registers response")
            << hex(writeMultipleResponse) << Role::response << "response unit=17 fn=16 address=1 quantity=2 crc good";
        QTest::newRow("exception") << hex(exceptionResponse) << Role::request
                                   << "response unit=10 fn=1 exception=2 crc good";
        QTest::newRow("line guide's CRC example: read exception status") << hex("02074112") << Role::request
                                                                         << "request unit=2 fn=7 crc good";
        QTest::newRow("damaged CRC") << hex("1103006B00037688") << Role::request
                                     << "request unit=17 fn=3 address=107 quantity=3 crc bad";
        QTest::newRow("register byte count odd") << hex("110303000102C74F") << Role::response
                                                 << "response unit=17 fn=3 malformed crc good";
        QTest::newRow("function without a layout here")
            << hex("01410102031D5D") << Role::response << "response unit=1 fn=65 crc good";
        QTest::newRow("too short for unit, function and CRC") << hex("0103") << Role::response
                                                               << "response unit=1 fn=0 malformed crc bad";
    }

    void decodesRtu()
    {
        QFETCH(QByteArray, frame);
        QFETCH(Role, expected);
        QFETCH(QString, decoded);
        QCOMPARE(summary(Modbus::decodeRtu(frame, expected)), decoded);
    }

    void decodesTcp_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("read holding registers request")
            << hex("0001000000061103006B0003") << "request tid=1 unit=17 fn=3 address=107 quantity=3";
        QTest::newRow("read holding registers response")
            << hex("000100000009110306022B00000064") << "response tid=1 unit=17 fn=3 registers=555 0 100";
        QTest::newRow("write multiple registers request")
            << hex("00070000000B11100001000204000A0102")
            << "request tid=7 unit=17 fn=16 address=1 quantity=2 registers=10 258";
        QTest::newRow("exception") << hex("000200000003118302") << "response tid=2 unit=17 fn=3 exception=2";
        QTest::newRow("length not what follows") << hex("0001000000071103006B0003")
                                                 << "request tid=1 unit=17 fn=0 malformed";
        QTest::newRow("protocol not Modbus") << hex("0001000100061103006B0003")
                                             << "request tid=1 unit=17 fn=0 malformed";
    }

    void decodesTcp()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, decoded);
        QCOMPARE(summary(Modbus::decodeTcp(frame, Role::request)), decoded);
    }

    // The row names the message in words.
    void rowText()
    {
        QCOMPARE(Modbus::decodeRtu(hex(readHoldingResponse), Role::response).text(),
                 QStringLiteral("响应 · 从站 17 · 03 读保持寄存器 · 寄存器 555 0 100 · CRC 正确"));
        QCOMPARE(Modbus::decodeRtu(hex(exceptionResponse), Role::response).text(),
                 QStringLiteral("响应 · 从站 10 · 01 读线圈 · 异常 02 非法数据地址 · CRC 正确"));
        QCOMPARE(Modbus::decodeTcp(hex("0001000000061103006B0003"), Role::request).text(),
                 QStringLiteral("事务 1 · 请求 · 从站 17 · 03 读保持寄存器 · 地址 107 · 数量 3"));
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("answers");
        QTest::newRow("registers read") << hex(readHoldingRequest) << hex(readHoldingResponse) << true;
        QTest::newRow("coils read") << hex(readCoilsRequest) << hex(readCoilsResponse) << true;
        QTest::newRow("registers written") << hex(writeMultipleRequest) << hex(writeMultipleResponse) << true;
        QTest::newRow("single write echoed") << hex(writeSingleRequest) << hex(writeSingleRequest) << true;
        QTest::newRow("exception") << hex(exceptionRequest) << hex(exceptionResponse) << true;
        QTest::newRow("other unit") << hex("1203006B000376B4") << hex(readHoldingResponse) << false;
        QTest::newRow("fewer registers than asked") << hex("1103006B0002B747") << hex(readHoldingResponse) << false;
        QTest::newRow("other function") << hex(readCoilsRequest) << hex(readHoldingResponse) << false;
    }

    void answers()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, response);
        QFETCH(bool, answers);
        QCOMPARE(Modbus::answers(Modbus::decodeRtu(response, Role::response), Modbus::decodeRtu(request, Role::request)),
                 answers);
    }

    void tcpAnswersOnlyItsTransaction()
    {
        const auto request = Modbus::decodeTcp(hex("0001000000061103006B0003"), Role::request);
        QVERIFY(Modbus::answers(Modbus::decodeTcp(hex("000100000009110306022B00000064"), Role::response), request));
        QVERIFY(!Modbus::answers(Modbus::decodeTcp(hex("000200000009110306022B00000064"), Role::response), request));
    }

    void aResponseAnswersOnlyItsRequest()
    {
        const auto request = [](const char *bytes) { return Modbus::decodeRtu(hex(bytes), Role::request); };
        const Modbus::Message holding = Modbus::decodeRtu(hex(readHoldingResponse), Role::response);
        QVERIFY(Modbus::answers(holding, request(readHoldingRequest)));
        QVERIFY(!Modbus::answers(holding, request(readCoilsRequest)));
        // Another unit's exception answers neither.
        const Modbus::Message exception = Modbus::decodeRtu(hex(exceptionResponse), Role::response);
        QVERIFY(!Modbus::answers(exception, request(readHoldingRequest)));
        QVERIFY(!Modbus::answers(exception, request(readCoilsRequest)));
    }

    void rtuCutsWholeMessagesAtOnce_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("expected");
        const QString request = QString::fromLatin1(readHoldingRequest);
        const QString response = QString::fromLatin1(readHoldingResponse);
        QTest::newRow("request and response back to back")
            << QStringList{request + response} << QStringList{u"frame+ "_s + request, u"frame+ "_s + response};
        QTest::newRow("one byte at a time") << QStringList{u"11"_s, u"03"_s, u"00"_s, u"6B"_s, u"00"_s, u"03"_s, u"76"_s, u"87"_s}
                                            << QStringList{u"frame+ "_s + request};
        QTest::newRow("coils response and request share a length")
            << QStringList{QString::fromLatin1(readCoilsResponse) + QString::fromLatin1(readCoilsRequest)}
            << QStringList{u"frame+ "_s + QString::fromLatin1(readCoilsResponse), u"frame+ "_s + QString::fromLatin1(readCoilsRequest)};
        QTest::newRow("garbage before a message")
            << QStringList{u"FF00"_s + request} << QStringList{u"skipped FF00"_s, u"frame+ "_s + request};
        QTest::newRow("a damaged message before a whole one")
            << QStringList{u"1103006B00037688"_s + response}
            << QStringList{u"skipped 1103006B00037688"_s, u"frame+ "_s + response};
        QTest::newRow("exception") << QStringList{QString::fromLatin1(exceptionResponse)}
                                   << QStringList{u"frame+ "_s + QString::fromLatin1(exceptionResponse)};
    }

    void rtuCutsWholeMessagesAtOnce()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, expected);
        QList<QByteArray> bytes;
        for (const QString &chunk : chunks)
            bytes.append(QByteArray::fromHex(chunk.toLatin1()));
        QCOMPARE(describe(rtuPieces(bytes)), expected);
    }

    // What is no whole message ends at the silence; a known function still
    // short of its length gets the longer gap.
    void rtuSilence_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("waitUs");
        QTest::addColumn<QString>("piece");
        QTest::newRow("damaged message") << hex("1103006B00037688") << 1750 << "frame- 1103006B00037688";
        QTest::newRow("function without a layout here") << hex("01410102031D5D") << 1750 << "frame+ 01410102031D5D";
        QTest::newRow("short of its length") << hex("1103006B") << 25000 << "frame- 1103006B";
    }

    void rtuSilence()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, waitUs);
        QFETCH(QString, piece);
        ModbusRtuCutter cutter(1750us, 25ms);
        QVERIFY(cutter.push(bytes, RxTime(1000)).empty());
        QCOMPARE(cutter.deadline(), std::optional<RxTime>(RxTime(1000 + waitUs)));
        QVERIFY(cutter.expire(RxTime(1000 + waitUs - 1)).empty());
        QCOMPARE(describe(cutter.expire(RxTime(1000 + waitUs))), QStringList{piece});
        QVERIFY(!cutter.deadline());
    }

    void rtuHoldsNoMoreThanTheLongestFrame()
    {
        ModbusRtuCutter cutter(1750us, 25ms);
        qsizetype out = 0;
        for (int i = 0; i < 100; ++i) {
            for (const CutPiece &piece : cutter.push(QByteArray(100, char(0x41)), RxTime(i)))
                out += piece.bytes.size();
            QVERIFY(out + ModbusRtuCutter::maxFrameBytes * 2 >= (i + 1) * 100);
        }
        for (const CutPiece &piece : cutter.flush())
            out += piece.bytes.size();
        QCOMPARE(out, 100 * 100);
    }

    void silenceFollowsThePort_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<qint64>("silenceUs");
        QTest::newRow("9600 8N1: 10 bits a character") << 9600 << "none" << 1 << qint64(3645);
        QTest::newRow("9600 8E1: 11 bits") << 9600 << "even" << 1 << qint64(4010);
        QTest::newRow("19200 8N2") << 19200 << "none" << 2 << qint64(2005);
        QTest::newRow("above 19200 the fixed 1.75 ms") << 115200 << "none" << 1 << qint64(1750);
    }

    void silenceFollowsThePort()
    {
        QFETCH(int, baud);
        QFETCH(QString, parity);
        QFETCH(int, stopBits);
        QFETCH(qint64, silenceUs);
        SerialParams serial;
        serial.baud = baud;
        serial.parity = parity;
        serial.stopBits = stopBits;
        QCOMPARE(ModbusRtuCutter::silenceFor(serial).count(), silenceUs);
    }

    void tcpCutsByTheHeader_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("expected");
        const QString request = QStringLiteral("0001000000061103006B0003");
        const QString response = QStringLiteral("000100000009110306022B00000064");
        QTest::newRow("two in one chunk") << QStringList{request + response}
                                          << QStringList{u"frame "_s + request, u"frame "_s + response};
        QTest::newRow("split inside the header") << QStringList{request.first(8), request.sliced(8)}
                                                 << QStringList{u"frame "_s + request};
        QTest::newRow("bytes that cannot start a header")
            << QStringList{u"FFFF0001"_s + request} << QStringList{u"skipped FFFF0001"_s, u"frame "_s + request};
        QTest::newRow("a length no message has") << QStringList{u"000100000100"_s + request}
                                                 << QStringList{u"skipped 000100000100"_s, u"frame "_s + request};
        QTest::newRow("unfinished, with a whole one behind its start")
            << QStringList{u"0009000000FE11"_s + request}
            << QStringList{u"unfinished 0009000000FE11"_s, u"frame "_s + request};
    }

    void tcpCutsByTheHeader()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, expected);
        ModbusTcpCutter cutter(25ms);
        std::vector<CutPiece> pieces;
        for (const QString &chunk : chunks)
            collect(pieces, cutter.push(QByteArray::fromHex(chunk.toLatin1()), RxTime(0)));
        collect(pieces, cutter.expire(RxTime(0) + 25ms));
        QCOMPARE(describe(pieces), expected);
        QVERIFY(!cutter.deadline());
    }
};

QTEST_GUILESS_MAIN(TestModbus)
#include "test_modbus.moc"
