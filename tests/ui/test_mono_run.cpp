// Plain text placed from the glyph table lands where a full text layout puts
// it, glyph for glyph; text that needs more is left to the layout.
#include "ui/receive/mono_run.h"
#include "ui/theme/text_styles.h"

#include <QApplication>
#include <QTest>
#include <QTextLayout>

namespace {

QFont italic(QFont font)
{
    font.setItalic(true);
    return font;
}

} // namespace

class TestMonoRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placesGlyphsAsATextLayoutDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QFont>("font");
        const QString line = u"00000042 ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0"_qs;
        QTest::newRow("log") << line << monoLog().font;
        QTest::newRow("log, italic") << line << italic(monoLog().font);
        QTest::newRow("small") << u"09:05:07.042"_qs << monoSmall().font;
        QTest::newRow("hex") << u"41 09 01 7E 7F 0D 0A"_qs << monoLog().font;
        QTest::newRow("latin-1 and punctuation") << u"[/dev/pts/3 · 115200 8N1] é ~|\\"_qs << monoSmall().font;
        QTest::newRow("blanks") << u"  a  b  "_qs << monoLog().font;
    }

    void placesGlyphsAsATextLayoutDoes()
    {
        QFETCH(QString, text);
        QFETCH(QFont, font);
        const std::optional<MonoRun> run = MonoRun::shape(text, font, 1e6);
        QVERIFY(run);

        QTextLayout layout(text, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e6);
        layout.endLayout();
        const QList<QGlyphRun> laidOut = layout.glyphRuns();
        QCOMPARE(laidOut.size(), 1);
        QCOMPARE(run->glyphs.glyphIndexes(), laidOut.front().glyphIndexes());
        QCOMPARE(run->glyphs.positions(), laidOut.front().positions());
        QCOMPARE(run->ascent, line.ascent());
        QCOMPARE(run->height, line.height());
        QCOMPARE(run->width(), line.horizontalAdvance());
        // A row places what follows a part by its width (italic glyphs lean past their advance).
        if (!font.italic())
            QCOMPARE(run->width(), line.naturalTextWidth());
        for (int i = 0; i <= text.size(); ++i) {
            QCOMPARE(run->edges[std::size_t(i)], line.cursorToX(i));
            // Between two boundaries, the nearer one is hit, as a text line does.
            const auto at = std::size_t(i);
            const double x = run->edges[at] + 0.3 * (i < text.size() ? run->edges[at + 1] - run->edges[at] : 5);
            QCOMPARE(run->boundaryAt(x), line.xToCursor(x));
        }
        QCOMPARE(run->boundaryAt(-10), 0);
    }

    void leavesTheRestToTheLayout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("maxWidth");
        QTest::newRow("chinese") << u"已打开 TCP"_qs << 1e6;
        QTest::newRow("control character") << u"a\tb"_qs << 1e6;
        QTest::newRow("beyond latin-1") << u"帧尾✓"_qs << 1e6;
        QTest::newRow("surrogate pair") << u"a😀"_qs << 1e6;
        QTest::newRow("wider than the room") << u"ABCDEFGHIJ"_qs << 20.0;
    }

    void leavesTheRestToTheLayout()
    {
        QFETCH(QString, text);
        QFETCH(double, maxWidth);
        QVERIFY(!MonoRun::shape(text, monoLog().font, maxWidth));
    }
};

QTEST_MAIN(TestMonoRun)
#include "test_mono_run.moc"
