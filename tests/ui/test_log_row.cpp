// How one log line reads: its body in each view mode, its selectable text, and
// the frame-end and checksum verdict a received line carries.
#include "session/app_state.h"
#include "ui/receive/crc_tag.h"
#include "ui/receive/log_row.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

const QDateTime at(QDate(2025, 3, 4), QTime(9, 5, 7, 42));

LogLine line(LogDir dir, const QByteArray &data)
{
    return {at, dir, std::nullopt, data, std::nullopt};
}

LogLine message(LogDir dir, const QString &text)
{
    return {at, dir, std::nullopt, std::nullopt, text};
}

RowOptions view(bool hex, bool mixed)
{
    RowOptions options;
    options.format = {hex, mixed};
    return options;
}

} // namespace

Q_DECLARE_METATYPE(LogLine)
Q_DECLARE_METATYPE(LogText::BodyFormat)

class TestLogRow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bodyFollowsTheViewMode_data()
    {
        QTest::addColumn<LogLine>("logLine");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<bool>("mixed");
        QTest::addColumn<QString>("body");
        const LogLine bytes = line(LogDir::rx, QByteArray("A\t\x01~\x7F\r\n", 7));
        QTest::newRow("text") << bytes << false << false << u"A\\t.~.\\r\\n"_qs;
        QTest::newRow("hex") << bytes << true << false << u"41 09 01 7E 7F 0D 0A"_qs;
        QTest::newRow("mixed") << bytes << false << true << u"41 09 01 7E 7F 0D 0A  |A\\t.~.\\r\\n|"_qs;
        QTest::newRow("hex wins over mixed") << bytes << true << true << u"41 09 01 7E 7F 0D 0A"_qs;
        QTest::newRow("sent bytes in hex") << line(LogDir::tx, "AT") << true << false << u"41 54"_qs;
        QTest::newRow("system line in hex") << message(LogDir::sys, u"已打开 TCP"_qs) << true << false
                                            << u"已打开 TCP"_qs;
        QTest::newRow("error line in mixed") << message(LogDir::err, u"发送失败：x"_qs) << false << true
                                             << u"发送失败：x"_qs;
        QTest::newRow("line without text") << LogLine{at, LogDir::sys, std::nullopt, std::nullopt, std::nullopt}
                                           << false << false << QString();
    }

    void bodyFollowsTheViewMode()
    {
        QFETCH(LogLine, logLine);
        QFETCH(bool, hex);
        QFETCH(bool, mixed);
        QFETCH(QString, body);
        const LogRow row(logLine, view(hex, mixed), 600);
        QCOMPARE(row.body(), body);
    }

    void bodyDecodesWithTheEncoding_data()
    {
        QTest::addColumn<LogLine>("logLine");
        QTest::addColumn<LogText::BodyFormat>("format");
        QTest::addColumn<QString>("body");
        const auto utf8 = TextEncoding::utf8;
        const auto gb = TextEncoding::gb18030;
        const LogLine chinese = line(LogDir::rx, u"温度\r\n"_qs.toUtf8());
        const LogLine gbLine = line(LogDir::rx, QByteArray::fromHex("CEC2B6C80A"));
        QTest::newRow("utf-8 text") << chinese << LogText::BodyFormat{false, false, utf8, false} << u"温度\\r\\n"_qs;
        QTest::newRow("utf-8 bytes as ascii") << chinese << LogText::BodyFormat{false, false, TextEncoding::ascii, false}
                                              << u"......\\r\\n"_qs;
        QTest::newRow("gb18030 text") << gbLine << LogText::BodyFormat{false, false, gb, false} << u"温度\\n"_qs;
        QTest::newRow("gb18030 mixed") << gbLine << LogText::BodyFormat{false, true, gb, false}
                                       << u"CE C2 B6 C8 0A  |温度\\n|"_qs;
        // A line row does not show the ending that closed it, except in hex and mixed.
        QTest::newRow("line rows hide CR LF") << chinese << LogText::BodyFormat{false, false, utf8, true} << u"温度"_qs;
        QTest::newRow("line rows hide LF") << gbLine << LogText::BodyFormat{false, false, gb, true} << u"温度"_qs;
        QTest::newRow("line rows mixed shows all") << gbLine << LogText::BodyFormat{false, true, gb, true}
                                                   << u"CE C2 B6 C8 0A  |温度\\n|"_qs;
        QTest::newRow("line rows hide a lone CR") << line(LogDir::rx, "ok\r") << LogText::BodyFormat{false, false, utf8, true}
                                                  << u"ok"_qs;
        QTest::newRow("line rows hide LF CR") << line(LogDir::rx, "\rok\n\r")
                                              << LogText::BodyFormat{false, false, utf8, true} << u"ok"_qs;
        QTest::newRow("line rows keep an inner CR") << line(LogDir::rx, "o\rk\n")
                                                    << LogText::BodyFormat{false, false, utf8, true} << u"o\\rk"_qs;
        QTest::newRow("line rows leave sent endings") << line(LogDir::tx, "AT\r\n")
                                                      << LogText::BodyFormat{false, false, utf8, true} << u"AT\\r\\n"_qs;
    }

    void bodyDecodesWithTheEncoding()
    {
        QFETCH(LogLine, logLine);
        QFETCH(LogText::BodyFormat, format);
        RowOptions options;
        options.format = format;
        QTEST(LogRow(logLine, options, 600).body(), "body");
    }

    // Error lines read in the theme's error colour, icon and text alike.
    void errorLinesPaintInTheErrorColour()
    {
        const Pal &pal = Pal::dark();
        RowOptions options;
        options.showTimestamp = false;
        const auto inkOf = [&](const LogLine &logLine) {
            const LogRow row(logLine, options, 400);
            QImage image(400, static_cast<int>(row.height()), QImage::Format_ARGB32_Premultiplied);
            image.fill(pal.bg);
            QPainter painter(&image);
            row.paint(painter, QPointF(0, 0), pal, 0, 0);
            painter.end();
            int errorInk = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    errorInk += image.pixel(x, y) == pal.error.rgb() ? 1 : 0;
            return errorInk;
        };
        QVERIFY(inkOf(message(LogDir::err, u"发送失败：连接已断开"_qs)) > 100);
        QCOMPARE(inkOf(message(LogDir::sys, u"发送失败：连接已断开"_qs)), 0);
    }

    void textRunsThroughTimeSourceBodyAndTag()
    {
        LogLine received = line(LogDir::rx, QByteArray::fromHex("01030D0A"));
        received.source = u"COM3"_qs;
        RowOptions options = view(true, false);
        options.frameMarker = u"0D 0A"_qs;
        const LogRow row(received, options, 600);
        QCOMPARE(row.text(), u"09:05:07.042 [COM3] 01 03 0D 0A 帧尾✓"_qs);
        QCOMPARE(LogRow::plainText(received, options), row.text());

        options.showTimestamp = false;
        QCOMPARE(LogRow::plainText(received, options), u"[COM3] 01 03 0D 0A 帧尾✓"_qs);
        QCOMPARE(LogRow(received, options, 600).text(), LogRow::plainText(received, options));
    }

    void longBodiesWrapAndGrowTheRow()
    {
        const LogLine shortLine = line(LogDir::rx, QByteArray(4, 'x'));
        const LogLine longLine = line(LogDir::rx, QByteArray(400, 'x'));
        const LogRow one(shortLine, view(true, false), 600);
        const LogRow many(longLine, view(true, false), 600);
        QVERIFY(many.height() > 3 * one.height());
        // A row points at its own text wherever it is hit.
        QCOMPARE(one.hitTest(QPointF(-5, 5)), 0);
        QCOMPARE(one.hitTest(QPointF(10000, 5)), one.text().size());
        QCOMPARE(many.hitTest(QPointF(10000, many.height())), many.text().size());
    }

    // What a frame says sits after its body on the body's last line where it
    // fits, else on a line of its own; plain one-line text and text that needs
    // a full layout (Chinese, wrapped) both take that path.
    void aFrameReadingFollowsItsBody_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<bool>("ownLine");
        QTest::newRow("short plain") << QByteArray::fromHex("AA55") << u"temp=23.5 °C"_qs << false;
        QTest::newRow("short Chinese") << QByteArray::fromHex("AA55") << u"温度=23.5"_qs << false;
        QTest::newRow("after a wrapped body") << QByteArray(200, 'x') << u"rpm=1200"_qs << false;
        QTest::newRow("reading wider than the row") << QByteArray::fromHex("AA55") << QString(300, u'y') << true;
    }

    void aFrameReadingFollowsItsBody()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, meaning);
        QFETCH(bool, ownLine);
        LogLine framed = line(LogDir::rx, data);
        const LogRow bare(framed, view(true, false), 600);
        framed.meaning = meaning;
        const LogRow read(framed, view(true, false), 600);
        QVERIFY(read.text().endsWith(meaning));
        QCOMPARE(read.height() > bare.height(), ownLine);
        QCOMPARE(read.hitTest(QPointF(10000, read.height())), read.text().size());
    }

    void verdictTag_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<CrcMode>("mode");
        QTest::addColumn<bool>("swap");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passed");
        const QByteArray framed = QByteArray::fromHex("AA550D0A");
        const QByteArray modbus = QByteArray::fromHex("010300000001840A");
        QTest::newRow("marker matches") << framed << u"0D 0A"_qs << CrcMode::none << false << u"帧尾✓"_qs << true;
        QTest::newRow("marker differs") << QByteArray::fromHex("AA550D0B") << u"0D 0A"_qs << CrcMode::none << false
                                        << u"帧尾✗"_qs << false;
        QTest::newRow("marker longer than line") << QByteArray::fromHex("0A") << u"0D 0A"_qs << CrcMode::none
                                                 << false << QString() << true;
        QTest::newRow("odd marker ignored") << framed << u"0D0"_qs << CrcMode::none << false << QString() << true;
        QTest::newRow("junk marker ignored") << framed << u"0x0D"_qs << CrcMode::none << false << QString() << true;
        QTest::newRow("commas and blanks only") << framed << u" , ,"_qs << CrcMode::none << false << QString()
                                                << true;
        QTest::newRow("marker with commas") << framed << u" 0D,0A "_qs << CrcMode::none << false << u"帧尾✓"_qs
                                            << true;
        QTest::newRow("modbus swapped passes") << modbus << QString() << CrcMode::crc16Modbus << true << u"CRC✓"_qs
                                               << true;
        QTest::newRow("modbus unswapped fails") << modbus << QString() << CrcMode::crc16Modbus << false
                                                << u"CRC✗"_qs << false;
        QTest::newRow("modbus on two bytes skipped") << QByteArray::fromHex("0102") << QString()
                                                     << CrcMode::crc16Modbus << false << QString() << true;
        // 41 alone has the CRC-16/MODBUS value 0x707F, 7F 70 swapped.
        QTest::newRow("modbus on three bytes judges the first") << QByteArray::fromHex("417F70") << QString()
                                                                << CrcMode::crc16Modbus << true << u"CRC✓"_qs << true;
        QTest::newRow("sum8") << QByteArray::fromHex("010203") << QString() << CrcMode::sum8 << false << u"CRC✓"_qs
                              << true;
        QTest::newRow("frame fails, checksum passes") << QByteArray::fromHex("01020300") << u"0D 0A"_qs
                                                      << CrcMode::xor8 << false << u"帧尾✗ CRC✓"_qs << false;
        QTest::newRow("checksum not stripped of the marker") << QByteArray::fromHex("01010D0A") << u"0D0A"_qs
                                                             << CrcMode::sum8 << false << u"帧尾✓ CRC✗"_qs << false;
    }

    void verdictTag()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, marker);
        QFETCH(CrcMode, mode);
        QFETCH(bool, swap);
        QFETCH(QString, text);
        QFETCH(bool, passed);
        const CrcTag tag = CrcTag::of(line(LogDir::rx, data), marker, mode, swap);
        QCOMPARE(tag.text, text);
        QCOMPARE(tag.passed, passed);

        RowOptions options;
        options.frameMarker = marker;
        options.rxCrc = mode;
        options.rxCrcSwap = swap;
        const LogRow row(line(LogDir::rx, data), options, 600);
        QCOMPARE(row.tagText(), text);
        QCOMPARE(row.tagPassed(), passed);
    }

    void onlyReceivedLinesCarryATag_data()
    {
        QTest::addColumn<LogLine>("logLine");
        QTest::newRow("sent") << line(LogDir::tx, QByteArray::fromHex("AA550D0A"));
        QTest::newRow("system") << message(LogDir::sys, u"0D 0A"_qs);
        QTest::newRow("error") << message(LogDir::err, u"x"_qs);
    }

    void onlyReceivedLinesCarryATag()
    {
        QFETCH(LogLine, logLine);
        const CrcTag tag = CrcTag::of(logLine, u"0D 0A"_qs, CrcMode::sum8, false);
        QVERIFY(tag.text.isEmpty());
    }
};

QTEST_MAIN(TestLogRow)
#include "test_log_row.moc"
