#include "model/errors.h"
#include "transport/port_reader.h"
#include "transport/serial_port_io.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>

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
        --chunksLeft_;
        QByteArray bytes;
        for (qint64 i = 0; i < count; ++i)
            bytes += char('a' + (next_++ % 26));
        return bytes;
    }
    qint64 writeSome(const char *, qint64 size) override { return size; }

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
};

QTEST_GUILESS_MAIN(TestPortReader)
#include "test_port_reader.moc"
