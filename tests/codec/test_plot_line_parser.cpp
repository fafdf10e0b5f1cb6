#include "codec/plot_line_reader.h"

#include <QTest>

namespace {

// What one source's lines plot, one entry per value: "name value",
// then " unit" and " @device-time" where the line gave them.
QStringList plotted(const QStringList &lines)
{
    PlotLineReader reader;
    QStringList out;
    for (const QString &line : lines) {
        for (const PlotLine::Value &value : reader.read(line)) {
            QString entry = value.name + u' ' + QString::number(value.value, 'g', 15);
            if (!value.unit.isEmpty())
                entry += u' ' + value.unit;
            if (value.deviceTimeMs)
                entry += u" @"_qs + QString::number(*value.deviceTimeMs);
            out.append(entry);
        }
    }
    return out;
}

// "1,2,3,…" up to `count`, as one line, and what it plots.
QString countingLine(int count, const QString &separator)
{
    QStringList fields;
    for (int i = 1; i <= count; ++i)
        fields.append(QString::number(i));
    return fields.join(separator);
}

QStringList counting(int count)
{
    QStringList values;
    for (int i = 1; i <= count; ++i)
        values.append(QStringLiteral("%1 %1").arg(i));
    return values;
}

using L = QStringList;

} // namespace

class TestPlotLineParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");

        // Arduino's plotter.
        QTest::newRow("labels with spaces") << L{u"temp:23.5 hum:41"_qs} << L{u"temp 23.5"_qs, u"hum 41"_qs};
        QTest::newRow("labels with commas") << L{u"temp:23.5,hum:41"_qs} << L{u"temp 23.5"_qs, u"hum 41"_qs};
        QTest::newRow("labels with tabs") << L{u"temp:23.5\thum:41"_qs} << L{u"temp 23.5"_qs, u"hum 41"_qs};
        QTest::newRow("blank after the colon") << L{u"temp: 23.5, hum: 41"_qs} << L{u"temp 23.5"_qs, u"hum 41"_qs};
        QTest::newRow("non-ASCII label") << L{u"温度:23.5"_qs} << L{u"温度 23.5"_qs};
        QTest::newRow("bare, commas") << L{u"23.5,41,1013"_qs} << L{u"1 23.5"_qs, u"2 41"_qs, u"3 1013"_qs};
        QTest::newRow("bare, semicolons") << L{u"1;2;3"_qs} << counting(3);
        QTest::newRow("bare, spaces and tabs") << L{u"  1 \t 2   3  "_qs} << counting(3);
        QTest::newRow("line end kept") << L{u"1,2\r\n"_qs} << counting(2);
        QTest::newRow("labelled and bare named by place") << L{u"a:1 2 3"_qs} << L{u"a 1"_qs, u"2 2"_qs, u"3 3"_qs};
        QTest::newRow("label-only line names by place")
            << L{u"Temp:\tHum:"_qs, u"23.5\t41"_qs, u"24\t40"_qs}
            << L{u"Temp 23.5"_qs, u"Hum 41"_qs, u"Temp 24"_qs, u"Hum 40"_qs};
        QTest::newRow("label-only line with blanks") << L{u"Temp: Hum:"_qs, u"1 2"_qs} << L{u"Temp 1"_qs, u"Hum 2"_qs};
        QTest::newRow("labels win over the header") << L{u"a:,b:"_qs, u"x:5 7"_qs} << L{u"x 5"_qs, u"b 7"_qs};

        // CSV: a header row names the columns; an empty field keeps its column.
        QTest::newRow("CSV header and an empty field")
            << L{u"time,temp,hum"_qs, u"1,23.5,41"_qs, u"2,,42"_qs}
            << L{u"time 1"_qs, u"temp 23.5"_qs, u"hum 41"_qs, u"time 2"_qs, u"hum 42"_qs};
        QTest::newRow("empty fields without a header") << L{u"1,,2;;3"_qs} << L{u"1 1"_qs, u"3 2"_qs, u"5 3"_qs};
        QTest::newRow("leading empty field") << L{u",7"_qs} << L{u"2 7"_qs};
        QTest::newRow("header wider than the row") << L{u"a,b"_qs, u"1,2,3"_qs} << L{u"a 1"_qs, u"b 2"_qs, u"3 3"_qs};
        QTest::newRow("a single word is no header") << L{u"temp"_qs, u"5"_qs} << L{u"1 5"_qs};
        QTest::newRow("a failed reading keeps the places") << L{u"23.5,nan,1013"_qs} << L{u"1 23.5"_qs, u"3 1013"_qs};
        QTest::newRow("beyond double is a gap") << L{u"1e999 2"_qs} << L{u"2 2"_qs};

        // Teleplot.
        QTest::newRow("teleplot") << L{u">temp:23.5"_qs} << L{u"temp 23.5"_qs};
        QTest::newRow("teleplot device time") << L{u">temp:1700000000123:23.5"_qs} << L{u"temp 23.5 @1700000000123"_qs};
        QTest::newRow("teleplot unit") << L{u">temp:23.5§°C"_qs} << L{u"temp 23.5 °C"_qs};
        QTest::newRow("teleplot flags") << L{u">temp:23.5|g"_qs} << L{u"temp 23.5"_qs};
        QTest::newRow("teleplot unit and flags") << L{u">v:1:3.3§V|g"_qs} << L{u"v 3.3 V @1"_qs};
        QTest::newRow("teleplot several points")
            << L{u">v:1627551892555:1;1627551892556:2"_qs} << L{u"v 1 @1627551892555"_qs, u"v 2 @1627551892556"_qs};
        QTest::newRow("teleplot xy") << L{u">pos:1:2;3:4|xy"_qs}
                                     << L{u"pos.x 1"_qs, u"pos.y 2"_qs, u"pos.x 3"_qs, u"pos.y 4"_qs};
        QTest::newRow("teleplot text and hidden") << L{u">state:1:on|t"_qs, u">t:5|np"_qs} << L{};
        QTest::newRow("teleplot not a number") << L{u">temp:hot"_qs} << L{};
        QTest::newRow("after teleplot, other lines go to the log")
            << L{u"a:1"_qs, u">b:2"_qs, u"a:3"_qs, u">b:4"_qs} << L{u"a 1"_qs, u"b 2"_qs, u"b 4"_qs};

        // key=value, units, JSON, colour codes, log prefixes.
        QTest::newRow("equals signs") << L{u"x=1 y=-2"_qs} << L{u"x 1"_qs, u"y -2"_qs};
        QTest::newRow("units glued on") << L{u"23.6C 3.30V 43%"_qs} << L{u"1 23.6 C"_qs, u"2 3.3 V"_qs, u"3 43 %"_qs};
        QTest::newRow("labelled with units") << L{u"t=23.5°C, i: 12mA"_qs} << L{u"t 23.5 °C"_qs, u"i 12 mA"_qs};
        QTest::newRow("json") << L{u"{\"temp\":23.5,\"hum\":41}"_qs} << L{u"hum 41"_qs, u"temp 23.5"_qs};
        QTest::newRow("json skips what is no number")
            << L{u"{\"id\":\"a\",\"ok\":true,\"v\":2,\"n\":{\"x\":1}}"_qs} << L{u"v 2"_qs};
        QTest::newRow("ansi colours and esp-idf prefix")
            << L{u"\x1b[0;32mI (1234) app: temp=23.5\x1b[0m"_qs} << L{u"temp 23.5"_qs};
        QTest::newRow("bracketed log prefix") << L{u"[I] sensor: 12 speed=4"_qs} << L{u"sensor 12"_qs, u"speed 4"_qs};

        // Number forms.
        QTest::newRow("signs") << L{u"+1 -1 -0"_qs} << L{u"1 1"_qs, u"2 -1"_qs, u"3 0"_qs};
        QTest::newRow("decimals") << L{u"0.5 .5 5. -.25"_qs} << L{u"1 0.5"_qs, u"2 0.5"_qs, u"3 5"_qs, u"4 -0.25"_qs};
        QTest::newRow("exponents") << L{u"1e3 2.5E-2 -3e+1"_qs} << L{u"1 1000"_qs, u"2 0.025"_qs, u"3 -30"_qs};
        QTest::newRow("large integer") << L{u"123456789012"_qs} << L{u"1 123456789012"_qs};

        // Prose, even with numbers in it, makes no series.
        QTest::newRow("words between numbers") << L{u"ADC read 512 ok, volts 3.3 V"_qs} << L{};
        QTest::newRow("esp32 boot banner")
            << L{u"ets Jun  8 2016 00:22:57"_qs, u"rst:0x1 (POWERON_RESET),boot:0x13 (SPI_FAST_FLASH_BOOT)"_qs,
                 u"configsip: 0, SPIWP:0xee"_qs, u"clk_drv:0x00,q_drv:0x00,d_drv:0x00,cs0_drv:0x00"_qs,
                 u"mode:DIO, clock div:1"_qs, u"load:0x3fff0030,len:1184"_qs, u"entry 0x400805e4"_qs,
                 u"I (29) boot: ESP-IDF v4.4.1 2nd stage bootloader"_qs, u"I (31) boot: compile time 12:00:00"_qs}
            << L{};
        QTest::newRow("text only") << L{u"hello world"_qs} << L{};
        QTest::newRow("empty") << L{QString()} << L{};
        QTest::newRow("separators only") << L{u" ,;\t\r\n"_qs} << L{};
        QTest::newRow("binary bytes") << L{QString::fromUtf8("\xAA\x55\x30\x00\x2A", 5)} << L{};
        QTest::newRow("two points") << L{u"1.2.3"_qs} << L{};
        QTest::newRow("hexadecimal") << L{u"0x1F 0b101"_qs} << L{};
        QTest::newRow("not a number words") << L{u"nan inf -inf infinity"_qs} << L{};
        QTest::newRow("lonely signs and points") << L{u"+ - . -. e5"_qs} << L{};
        QTest::newRow("exponent without digits") << L{u"1e 1e+"_qs} << L{};
        QTest::newRow("double sign") << L{u"--1 +-1"_qs} << L{};
        QTest::newRow("label without number") << L{u"temp:hot hum:41"_qs} << L{};
        QTest::newRow("label then a word") << L{u"temp: hot 5"_qs} << L{};
        QTest::newRow("second colon") << L{u"t:1:2"_qs} << L{};
        QTest::newRow("empty label") << L{u":5"_qs} << L{};

        // Very long lines are read whole.
        QTest::newRow("1000 bare values") << L{countingLine(1000, u","_qs)} << counting(1000);
        QTest::newRow("long noise before a value") << L{QString(200000, u'x') + u" y:5"_qs} << L{};
        QTest::newRow("long label") << L{QString(5000, u'a') + u":1"_qs} << L{QString(5000, u'a') + u" 1"_qs};
        // More names than the plot keeps: the reader still gives them all.
        QTest::newRow("17 series") << L{countingLine(17, u"\t"_qs)} << counting(17);
    }
    void read()
    {
        QFETCH(QStringList, lines);
        QTEST(plotted(lines), "expected");
    }
};

QTEST_GUILESS_MAIN(TestPlotLineParser)
#include "test_plot_line_parser.moc"
