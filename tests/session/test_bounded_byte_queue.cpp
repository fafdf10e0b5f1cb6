#include "session/bounded_byte_queue.h"

#include <QTest>

using Bytes = QList<QByteArray>;
using Counts = QList<qsizetype>;

class TestBoundedByteQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsTheNewestWithinItsCapacity_data()
    {
        QTest::addColumn<qsizetype>("capacity");
        QTest::addColumn<Bytes>("pushes");
        QTest::addColumn<Counts>("dropped");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("all fits") << qsizetype(10) << Bytes{"abc", "def"} << Counts{0, 0} << QByteArray("abcdef");
        QTest::newRow("part of the oldest chunk goes")
            << qsizetype(5) << Bytes{"abc", "def"} << Counts{0, 1} << QByteArray("bcdef");
        QTest::newRow("whole chunks go, then part of one")
            << qsizetype(4) << Bytes{"ab", "cd", "efg"} << Counts{0, 0, 3} << QByteArray("defg");
        QTest::newRow("a chunk as large as the queue")
            << qsizetype(3) << Bytes{"a", "bcd"} << Counts{0, 1} << QByteArray("bcd");
        QTest::newRow("a chunk larger than the queue keeps its end")
            << qsizetype(4) << Bytes{"ab", "cdefgh"} << Counts{0, 4} << QByteArray("efgh");
        QTest::newRow("empty pushes change nothing")
            << qsizetype(2) << Bytes{"ab", "", "c"} << Counts{0, 0, 1} << QByteArray("bc");
    }

    void keepsTheNewestWithinItsCapacity()
    {
        QFETCH(qsizetype, capacity);
        QFETCH(Bytes, pushes);
        QFETCH(Counts, dropped);
        QFETCH(QByteArray, kept);
        BoundedByteQueue queue(capacity);
        Counts counted;
        for (const QByteArray &bytes : pushes) {
            counted << queue.push(bytes);
            QVERIFY(queue.size() <= capacity);
        }
        QCOMPARE(counted, dropped);
        QCOMPARE(queue.size(), kept.size());
        QCOMPARE(queue.take(100), kept);
        QVERIFY(queue.isEmpty());
    }

    // Takes cut across chunks, from inside a chunk partly dropped or taken,
    // and later pushes follow on.
    void takesInOrderAcrossChunks()
    {
        BoundedByteQueue queue(6);
        queue.push("abc");
        queue.push("defg"); // drops "a"
        QCOMPARE(queue.take(1), QByteArray("b"));
        QCOMPARE(queue.take(3), QByteArray("cde"));
        queue.push("hij"); // drops nothing: "fg" + "hij"
        QCOMPARE(queue.size(), 5);
        QCOMPARE(queue.take(4), QByteArray("fghi"));
        QCOMPARE(queue.take(4), QByteArray("j"));
        QVERIFY(queue.take(4).isEmpty());
    }

    void aWholeChunkComesOutUncopied()
    {
        BoundedByteQueue queue(100);
        const QByteArray chunk(10, 'x');
        queue.push(chunk);
        QCOMPARE(queue.take(10).constData(), chunk.constData());
    }
};

QTEST_GUILESS_MAIN(TestBoundedByteQueue)
#include "test_bounded_byte_queue.moc"
