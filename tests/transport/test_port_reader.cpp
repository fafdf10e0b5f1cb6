#include "model/errors.h"
#include "transport/port_reader.h"
#include "transport/serial_port_io.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <cerrno>
#include <unistd.h>

namespace {

// A device that delivers `chunks` chunks of bytes and then hangs up the way a
// real one does: its descriptor stays readable and asking how much waits
// fails.
class HangingUpPort final : public SerialPortIo {
public:
    HangingUpPort(int chunks, qint64 chunkBytes) : chunksLeft_(chunks), chunkBytes_(chunkBytes)
    {
        if (::pipe(pipe_) == 0)
            readable_ = ::write(pipe_[1], "x", 1) == 1; // never read: always readable
    }
    ~HangingUpPort() override
    {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    bool isValid() const { return readable_; }

    int descriptor() const override { return pipe_[0]; }
    qint64 waiting() override
    {
        if (chunksLeft_ == 0)
            throw TransportError(qt_error_string(EIO));
        return chunkBytes_;
    }
    QByteArray read(qint64 count) override
    {
        const qint64 start = Stamp::now();
        QByteArray bytes;
        for (qint64 i = 0; i < count; ++i)
            bytes += char('a' + (next_++ % 26));
        readTimes_.push_back({start, Stamp::now()});
        --chunksLeft_;
        return bytes;
    }
    qint64 writeSome(const char *, qint64 size) override { return size; }

    // When each read began and ended; complete once no chunk is left.
    struct ReadTime {
        qint64 start;
        qint64 end;
    };
    const std::vector<ReadTime> &readTimes() const { return readTimes_; }
    int chunksLeft() const { return chunksLeft_; }

    static QByteArray expected(qint64 total)
    {
        QByteArray bytes;
        for (qint64 i = 0; i < total; ++i)
            bytes += char('a' + (i % 26));
        return bytes;
    }

private:
    int pipe_[2] = {-1, -1};
    bool readable_ = false;
    std::atomic<int> chunksLeft_;
    qint64 chunkBytes_;
    qint64 next_ = 0;
    std::vector<ReadTime> readTimes_;
};

} // namespace

class TestPortReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whatever was read before the device failed reaches the owner, and the
    // end comes after it, once.
    void bytesReadBeforeAHangUpArriveBeforeTheEnd_data()
    {
        QTest::addColumn<int>("chunks");
        QTest::addColumn<qint64>("chunkBytes");
        QTest::newRow("nothing read") << 0 << qint64(100);
        QTest::newRow("one chunk") << 1 << qint64(4096);
        QTest::newRow("several small chunks") << 7 << qint64(3);
        QTest::newRow("more than one turn") << 20 << qint64(4096);
    }
    void bytesReadBeforeAHangUpArriveBeforeTheEnd()
    {
        QFETCH(int, chunks);
        QFETCH(qint64, chunkBytes);
        HangingUpPort port(chunks, chunkBytes);
        QVERIFY(port.isValid());
        QByteArray got;
        QByteArray gotAtEnd;
        int ends = 0;
        PortReader reader(port);
        connect(&reader, &PortReader::received, this, [&got](const QByteArray &bytes) { got += bytes; });
        connect(&reader, &PortReader::ended, this, [&] {
            ++ends;
            gotAtEnd = got;
        });
        QTRY_COMPARE(ends, 1);
        QCOMPARE(gotAtEnd, HangingUpPort::expected(chunks * chunkBytes));
        QTest::qWait(50);
        QCOMPARE(ends, 1);
        QCOMPARE(got, gotAtEnd);
    }

    // Bytes that wait while the owner's thread is held up, and are handed
    // over in several turns, still say when they were read: each byte's
    // stamp lies between the end of the read before and the start of the
    // read that brought it.
    void eachByteKeepsTheStampOfItsRead()
    {
        // Reads that do not divide a hand-over: one read is split between two.
        constexpr int chunks = 120;
        constexpr qint64 chunkBytes = 5000;
        static_assert(chunks * chunkBytes > 2 * PortReader::handBytes && PortReader::handBytes % chunkBytes != 0);
        HangingUpPort port(chunks, chunkBytes);
        QVERIFY(port.isValid());
        QByteArray got;
        std::vector<qint64> stampOfByte;
        int handOvers = 0;
        bool ended = false;
        PortReader reader(port);
        connect(&reader, &PortReader::received, this, [&](const QByteArray &bytes, const ChunkReads &reads) {
            ++handOvers;
            got += bytes;
            qsizetype start = 0;
            for (const ChunkRead &read : reads) {
                QVERIFY(read.end > start);
                stampOfByte.insert(stampOfByte.end(), std::size_t(read.end - start), read.stamp);
                start = read.end;
            }
            QCOMPARE(start, bytes.size());
        });
        connect(&reader, &PortReader::ended, this, [&ended] { ended = true; });
        // Held up until the device has been read to the end.
        while (port.chunksLeft() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QTRY_VERIFY(ended);
        QVERIFY2(handOvers >= 3, qPrintable(QString::number(handOvers)));
        QCOMPARE(got, HangingUpPort::expected(chunks * chunkBytes));
        QCOMPARE(qsizetype(stampOfByte.size()), got.size());
        const std::vector<HangingUpPort::ReadTime> &times = port.readTimes();
        for (std::size_t byte = 0; byte < stampOfByte.size(); ++byte) {
            const std::size_t read = byte / chunkBytes;
            const qint64 earliest = read > 0 ? times[read - 1].end : 0;
            if (stampOfByte[byte] < earliest || stampOfByte[byte] > times[read].start)
                QFAIL(qPrintable(QStringLiteral("byte %1 is stamped outside read %2").arg(byte).arg(read)));
        }
    }
};

QTEST_GUILESS_MAIN(TestPortReader)
#include "test_port_reader.moc"
