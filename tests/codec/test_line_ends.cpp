#include "codec/line_ends.h"

#include <QTest>

class TestLineEnds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowLength_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("LF") << QByteArray("ab\ncd") << qsizetype(3);
        QTest::newRow("CR LF") << QByteArray("ab\r\ncd") << qsizetype(4);
        QTest::newRow("lone CR") << QByteArray("ab\rcd") << qsizetype(3);
        QTest::newRow("CR CR LF") << QByteArray("ab\r\r\ncd") << qsizetype(5);
        QTest::newRow("LF CR") << QByteArray("ab\n\rcd") << qsizetype(4);
        QTest::newRow("LF then CR LF is two rows") << QByteArray("\n\r\n") << qsizetype(1);
        QTest::newRow("CR at the end waits") << QByteArray("ab\r") << qsizetype(-1);
        QTest::newRow("no ending yet") << QByteArray("abc") << qsizetype(-1);
        QTest::newRow("CRs left at the start are no row") << QByteArray("\rab\n") << qsizetype(4);
        QTest::newRow("CRs left alone wait") << QByteArray("\r\r") << qsizetype(-1);
        QTest::newRow("empty") << QByteArray() << qsizetype(-1);
    }
    void rowLength()
    {
        QFETCH(QByteArray, bytes);
        QTEST(LineEnds::rowLength(bytes), "length");
    }

    void rowText_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("CR CR LF") << QByteArray("t:1\r\r\n") << QByteArray("t:1");
        QTest::newRow("CRs of the last ending") << QByteArray("\rt:2\n\r") << QByteArray("t:2");
        QTest::newRow("inner CR kept") << QByteArray("a\rb\n") << QByteArray("a\rb");
        QTest::newRow("no ending") << QByteArray("abc") << QByteArray("abc");
    }
    void rowText()
    {
        QFETCH(QByteArray, row);
        QTEST(LineEnds::rowText(row).toByteArray(), "text");
    }
};

QTEST_GUILESS_MAIN(TestLineEnds)
#include "test_line_ends.moc"
