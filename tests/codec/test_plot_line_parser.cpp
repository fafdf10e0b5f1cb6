#include "codec/plot_line_parser.h"

#include <QTest>

using Values = QList<PlotLine::Value>;
Q_DECLARE_METATYPE(Values)

namespace {

PlotLine::Value v(const char *name, double value)
{
    return {QString::fromUtf8(name), value};
}

// "1,2,3,…" up to `count`, as one line.
QByteArray countingLine(int count, const char *separator)
{
    QByteArrayList fields;
    for (int i = 1; i <= count; ++i)
        fields.append(QByteArray::number(i));
    return fields.join(separator);
}

Values counting(int count)
{
    Values values;
    for (int i = 1; i <= count; ++i)
        values.append({QString::number(i), double(i)});
    return values;
}

} // namespace

class TestPlotLineParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Values>("expected");

        // The forms devices print.
        QTest::newRow("labels with spaces") << QByteArray("temp:23.5 hum:41") << Values{v("temp", 23.5), v("hum", 41)};
        QTest::newRow("labels with commas") << QByteArray("temp:23.5,hum:41") << Values{v("temp", 23.5), v("hum", 41)};
        QTest::newRow("labels with tabs") << QByteArray("temp:23.5\thum:41") << Values{v("temp", 23.5), v("hum", 41)};
        QTest::newRow("equals signs") << QByteArray("x=1 y=-2") << Values{v("x", 1), v("y", -2)};
        QTest::newRow("blank after the colon") << QByteArray("temp: 23.5, hum: 41")
                                                << Values{v("temp", 23.5), v("hum", 41)};
        QTest::newRow("non-ASCII label") << QByteArray("温度:23.5") << Values{v("温度", 23.5)};
        QTest::newRow("bare, commas") << QByteArray("23.5,41,1013") << Values{v("1", 23.5), v("2", 41), v("3", 1013)};
        QTest::newRow("bare, semicolons") << QByteArray("1;2;3") << counting(3);
        QTest::newRow("bare, spaces and tabs") << QByteArray("  1 \t 2   3  ") << counting(3);
        QTest::newRow("bare, empty fields") << QByteArray("1,,2;;3") << counting(3);
        QTest::newRow("line end kept") << QByteArray("1,2\r\n") << counting(2);
        QTest::newRow("a field that failed keeps the places") << QByteArray("23.5,nan,1013")
                                                              << Values{v("1", 23.5), v("3", 1013)};
        QTest::newRow("labelled and bare named by place") << QByteArray("a:1 2 3")
                                                          << Values{v("a", 1), v("2", 2), v("3", 3)};

        // Number forms.
        QTest::newRow("signs") << QByteArray("+1 -1 -0") << Values{v("1", 1), v("2", -1), v("3", 0)};
        QTest::newRow("decimals") << QByteArray("0.5 .5 5. -.25") << Values{v("1", 0.5), v("2", 0.5), v("3", 5), v("4", -0.25)};
        QTest::newRow("exponents") << QByteArray("1e3 2.5E-2 -3e+1") << Values{v("1", 1000), v("2", 0.025), v("3", -30)};
        QTest::newRow("large integer") << QByteArray("123456789012") << Values{v("1", 123456789012.0)};

        // Mixed text and numbers: the words go, the numbers stay in order.
        QTest::newRow("words between numbers") << QByteArray("ADC read 512 ok, volts 3.3 V")
                                               << Values{v("3", 512), v("6", 3.3)};
        QTest::newRow("log prefix") << QByteArray("[I] sensor: 12 speed=4") << Values{v("sensor", 12), v("speed", 4)};
        QTest::newRow("text only") << QByteArray("hello world") << Values{};
        QTest::newRow("empty") << QByteArray() << Values{};
        QTest::newRow("separators only") << QByteArray(" ,;\t\r\n") << Values{};
        QTest::newRow("binary bytes") << QByteArray("\xAA\x55\x30\x00\x2A", 5) << Values{};

        // Malformed numbers are skipped, not cut down to a number.
        QTest::newRow("unit glued on") << QByteArray("23.5C 7") << Values{v("2", 7)};
        QTest::newRow("two points") << QByteArray("1.2.3") << Values{};
        QTest::newRow("hexadecimal") << QByteArray("0x1F") << Values{};
        QTest::newRow("not a number words") << QByteArray("nan inf -inf infinity") << Values{};
        QTest::newRow("lonely signs and points") << QByteArray("+ - . -. e5") << Values{};
        QTest::newRow("exponent without digits") << QByteArray("1e 1e+") << Values{};
        QTest::newRow("double sign") << QByteArray("--1 +-1") << Values{};
        QTest::newRow("beyond double") << QByteArray("1e999 2") << Values{v("2", 2)};
        QTest::newRow("label without number") << QByteArray("temp:hot hum:41") << Values{v("hum", 41)};
        QTest::newRow("label then a word") << QByteArray("temp: hot 5") << Values{v("3", 5)};
        QTest::newRow("second colon") << QByteArray("t:1:2") << Values{};

        // Very long lines are read whole.
        QTest::newRow("1000 bare values") << countingLine(1000, ",") << counting(1000);
        QTest::newRow("long noise before a value") << QByteArray(200000, 'x') + " y:5" << Values{v("y", 5)};
        QTest::newRow("long label") << QByteArray(5000, 'a') + ":1" << Values{{QString(5000, u'a'), 1}};

        // More names than the plot keeps: the parser still gives them all.
        QTest::newRow("17 series") << countingLine(17, "\t") << counting(17);
    }
    void parse()
    {
        QFETCH(QByteArray, line);
        QFETCH(Values, expected);
        QCOMPARE(PlotLine::parse(line), expected);
    }
};

QTEST_GUILESS_MAIN(TestPlotLineParser)
#include "test_plot_line_parser.moc"
