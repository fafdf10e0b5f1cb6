/*
 * Drives SerialLink against pseudo-terminals and checks the states, bytes, errors and backlog it
 * reports. Most tests run once per row of addPaths: usePath sets the shim's switch in the
 * environment, which has to happen before the link opens, and then a PtyPair plays the device at
 * the far end. What the pty cannot show, such as modem lines or the full requested settings, is
 * asked of the shim through symbols looked up at run time. The environment and the shim's record
 * belong to the whole process, so the tests share them and each sets what it depends on
 * beforehand.
 */
#include "support/future_wait.h"
#include "support/link_states.h"
#include "support/pty_pair.h"
#include "transport/port_reader.h"
#include "transport/serial_link.h"
#include "transport/serial_port_io.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

#include <dlfcn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

// Runs under the preloaded pseudo-terminal shim: rows named "library" open
// the pty through libserialport, rows named "termios" switch the shim off so
// that the library refuses the pty and the link's own termios path serves it.
namespace {

// What the shim saw: the simulated modem lines, and the settings last asked
// for on a pty (the kernel itself keeps fewer of them).
using ShimModemLines = int (*)();
using ShimRequestedSettings = termios (*)();

// The lookup happens at run time, so the program links without the shim. The result is null when
// the symbol is not loaded, and callers get the function itself, not the line levels.
ShimModemLines shimModemLines()
{
    return reinterpret_cast<ShimModemLines>(dlsym(RTLD_DEFAULT, "quorvix_shim_modem_lines"));
}

// Calls through the looked-up pointer without a null check, so it relies on initTestCase having
// stopped the run when the shim is absent.
termios requestedSettings()
{
    return reinterpret_cast<ShimRequestedSettings>(dlsym(RTLD_DEFAULT, "quorvix_shim_requested_settings"))();
}

void usePath(const QString &path)
{
    // Any name but "termios" switches the shim on. The variable outlasts the test, since cleanup()
    // clears only the denial.
    qputenv("QUORVIX_SHIM_PTS", path == u"termios" ? "off" : "on");
}

qsizetype openDescriptors()
{
    // Entries for pipes, sockets and the like lead to no regular file, so QDir::Files alone would
    // miss them; QDir::System adds them. The listing may count a descriptor of its own, so the
    // number is only good for comparing with another taken the same way.
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
}

std::chrono::microseconds cpuTime()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // User and system time of the whole process, so a spinning helper thread counts as well.
    // Seconds and microseconds are summed apart and need no carry: 1 s 200000 µs of user time and
    // 0 s 900000 µs of system time give 1 s + 1100000 µs = 2.1 s.
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The defaults describe 115200 8N1 without flow control. `stopBits` is a code rather than a count:
// 1 and 2 mean themselves, but 3 stands for one and a half. The dtr and rts fields keep the
// defaults of SerialParams unless the caller changes them.
SerialParams params(int baud = 115200, int dataBits = 8, QString parity = QStringLiteral("none"), int stopBits = 1,
                    QString flow = QStringLiteral("none"))
{
    SerialParams p;
    p.baud = baud;
    p.dataBits = dataBits;
    p.parity = std::move(parity);
    p.stopBits = stopBits;
    p.flow = std::move(flow);
    return p;
}

// Shared by the _data functions of tests that must behave alike on both paths; the value of each
// row goes to usePath unchanged.
void addPaths()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("library") << QStringLiteral("library");
    QTest::newRow("termios") << QStringLiteral("termios");
}

} // namespace

// Where a test has both, the PtyPair is declared before the link. Locals are destroyed in reverse
// order, so the link goes first, while its device still exists; keep that order in new tests.
class TestSerialLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only the pointer is tested here, the function is not called. A failure in initTestCase makes
    // Qt Test skip the test functions, which keeps the unchecked calls through these pointers from
    // running.
    void initTestCase() { QVERIFY2(shimModemLines(), "the pseudo-terminal shim is not preloaded"); }
    // Runs after every row, failed ones included, so a path denied in one test cannot make a later
    // open fail.
    void cleanup() { qunsetenv("QUORVIX_SHIM_DENY"); }

    void carriesBytesBothWays_data() { addPaths(); }
    void carriesBytesBothWays()
    {
        QFETCH(QString, path);
        usePath(path);
        PtyPair pty;
        QVERIFY(pty.isValid());
        SerialLink link(pty.path(), params());
        QCOMPARE(link.label(), pty.path() + QStringLiteral(" · 115200 8N1"));
        QSignalSpy stateSpy(&link, &BaseLink::stateChanged);
        QSignalSpy dataSpy(&link, &BaseLink::dataReceived);

        QCOMPARE(waitForError(link.open()), std::nullopt);
        // The signals may arrive after the future has finished, so the list is polled while events
        // run instead of being compared at once.
        QTRY_COMPARE(statesOf(stateSpy), (QList<LinkState>{LinkState::opening, LinkState::open}));
        const termios settings = pty.portSettings();
        QCOMPARE(cfgetospeed(&settings), speed_t(B115200));
        QCOMPARE(settings.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

        // A terminal in its default mode would translate the CR, and a zero or 0xff byte gets lost
        // in code that treats data as text. Nine bytes arriving unchanged show that the line is
        // raw.
        QVERIFY(pty.send("hello\r\n\x00\xff"_qba));
        QTRY_COMPARE(dataSpy.size(), 1);
        QCOMPARE(dataSpy.at(0).at(0).toByteArray(), "hello\r\n\x00\xff"_qba);

        QCOMPARE(waitForError(link.write("AT\r\n"_qba)), std::nullopt);
        QCOMPARE(pty.receive(4), "AT\r\n"_qba);

        QCOMPARE(waitForError(link.close()), std::nullopt);
        QTRY_COMPARE(statesOf(stateSpy).last(), LinkState::closed);
        // A closed link refuses the write through the future's error; the call itself does not
        // throw.
        QCOMPARE(waitForError(link.write("x"_qba)), QStringLiteral("Bad state: 串口未打开"));
    }

    void appliesFraming_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<tcflag_t>("expected");
        for (const QString &path : {QStringLiteral("library"), QStringLiteral("termios")}) {
            // Puts the path in front of the row name, as in "library 7E1", so the five framings
            // stay distinct across the two paths.
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s %s", qPrintable(path), name);
            };
            row("7E1") << path << 7 << QStringLiteral("even") << 1 << tcflag_t(CS7 | PARENB);
            row("8O2") << path << 8 << QStringLiteral("odd") << 2 << tcflag_t(CS8 | PARENB | PARODD | CSTOPB);
            // With CMSPAR the parity bit is constant and PARODD selects its level: set for mark,
            // clear for space. That flag is the only difference between this row and the next.
            row("mark") << path << 8 << QStringLiteral("mark") << 1 << tcflag_t(CS8 | PARENB | PARODD | CMSPAR);
            row("space") << path << 8 << QStringLiteral("space") << 1 << tcflag_t(CS8 | PARENB | CMSPAR);
            // A parity name that is not known opens the port without parity instead of failing.
            row("unknown parity") << path << 8 << QStringLiteral("foo") << 1 << tcflag_t(CS8);
        }
    }
    void appliesFraming()
    {
        QFETCH(QString, path);
        QFETCH(int, dataBits);
        QFETCH(QString, parity);
        QFETCH(int, stopBits);
        QFETCH(tcflag_t, expected);
        usePath(path);
        PtyPair pty;
        SerialLink link(pty.path(), params(9600, dataBits, parity, stopBits));
        QCOMPARE(waitForError(link.open()), std::nullopt);
        // Read on the termios rows too: switching the shim off for the library does not stop it
        // from recording the settings asked for.
        const termios settings = requestedSettings();
        QCOMPARE(cfgetospeed(&settings), speed_t(B9600));
        // The mask covers every framing flag used in the table, so a flag that is set but not
        // expected fails the row as surely as a missing one.
        QCOMPARE(settings.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), expected);
        link.close();
    }

    // The library has no one-and-a-half stop bits; the open fails with its
    // words and gives back everything it took.
    void oneAndAHalfStopBitsIsRefused_data() { addPaths(); }
    void oneAndAHalfStopBitsIsRefused()
    {
        QFETCH(QString, path);
        usePath(path);
        PtyPair pty;
        // Counted after the pty exists and before the link does, so any surplus at the end belongs
        // to the link.
        const qsizetype descriptorsBefore = openDescriptors();
        SerialLink link(pty.path(), params(9600, 7, QStringLiteral("even"), 3));
        QCOMPARE(link.label(), pty.path() + QStringLiteral(" · 9600 7E1.5"));
        QSignalSpy stateSpy(&link, &BaseLink::stateChanged);
        QCOMPARE(waitForError(link.open()), QStringLiteral("Invalid stop bits setting."));
        QTRY_COMPARE(statesOf(stateSpy), (QList<LinkState>{LinkState::opening, LinkState::failed}));
        QCOMPARE(openDescriptors(), descriptorsBefore);
        // A failed open leaves the link in the same position as a closed one: writes are refused
        // with the same message.
        QCOMPARE(waitForError(link.write("x"_qba)), QStringLiteral("Bad state: 串口未打开"));
    }

    // Flow control and the control lines as the library drives them. A line
    // that the flow mode leaves alone keeps its level.
    void drivesControlLines_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<bool>("dtr");
        QTest::addColumn<bool>("rts");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("xonXoff");
        QTest::addColumn<QString>("refusal");
        // The levels each row starts from, with DTR down. The expected values are derived from
        // this mask, so it must stay equal to `start` in the test below.
        const int before = TIOCM_DSR | TIOCM_CTS | TIOCM_CD | TIOCM_RTS;
        // dtr on and rts off: RTS is cleared and DTR raised, while DSR, CTS and DCD pass through
        // from the starting levels.
        QTest::newRow("none") << QStringLiteral("none") << true << false << ((before & ~TIOCM_RTS) | TIOCM_DTR)
                              << false << QString();
        QTest::newRow("xonxoff") << QStringLiteral("xonxoff") << true << false
                                 << ((before & ~TIOCM_RTS) | TIOCM_DTR) << true << QString();
        // dtr off and rts on are the levels the port starts with, so the result equals `before`
        // even though both may have been set.
        QTest::newRow("xonXoff") << QStringLiteral("xonXoff") << false << true << before << true << QString();
        // Here RTS belongs to the flow control and DTR is left alone. The requested dtr = true and
        // rts = false therefore both have no effect, and the lines stay as they were.
        QTest::newRow("rtsCts") << QStringLiteral("rtsCts") << true << false << before << false << QString();
        QTest::newRow("RTSCTS is no flow control") << QStringLiteral("RTSCTS") << true << false
                                                   << ((before & ~TIOCM_RTS) | TIOCM_DTR) << false << QString();
        // The library has no DTR/DSR flow control on this system and says so.
        QTest::newRow("dtrDsr") << QStringLiteral("dtrDsr") << true << true << before << false
                                << QStringLiteral("DTR/DSR flow control not supported.");
    }
    void drivesControlLines()
    {
        QFETCH(QString, flow);
        QFETCH(bool, dtr);
        QFETCH(bool, rts);
        QFETCH(int, lines);
        QFETCH(bool, xonXoff);
        QFETCH(QString, refusal);
        usePath(QStringLiteral("library"));
        PtyPair pty;
        // Every row starts from the same lines: RTS, DSR, CTS and DCD up, DTR down.
        int start = TIOCM_DSR | TIOCM_CTS | TIOCM_CD | TIOCM_RTS;
        // A pty has no modem lines of its own; the shim simulates them and keeps the levels after
        // this descriptor is closed. O_NOCTTY prevents the pty from becoming the controlling
        // terminal of the test process.
        const int fd = ::open(qPrintable(pty.path()), O_RDWR | O_NOCTTY);
        ::ioctl(fd, TIOCMSET, &start);
        ::close(fd);

        SerialParams p = params(115200, 8, QStringLiteral("none"), 1, flow);
        p.dtr = dtr;
        p.rts = rts;
        SerialLink link(pty.path(), p);
        const auto failure = waitForError(link.open());
        // A refused mode ends the test here, so the `lines` and `xonXoff` columns of such a row
        // are never compared.
        if (!refusal.isEmpty()) {
            QCOMPARE(failure, refusal);
            return;
        }
        QCOMPARE(failure, std::nullopt);
        // The first pair of parentheses fetches the shim's function, the second calls it for the
        // current levels.
        QCOMPARE(shimModemLines()(), lines);
        QCOMPARE(requestedSettings().c_iflag & (IXON | IXOFF), xonXoff ? tcflag_t(IXON | IXOFF) : tcflag_t(0));
        link.close();
    }

    // Nobody reads at the far end: the write gives up after its bound and
    // says how much went out.
    void incompleteWriteIsReported_data() { addPaths(); }
    void incompleteWriteIsReported()
    {
        QFETCH(QString, path);
        usePath(path);
        PtyPair pty;
        SerialLink link(pty.path(), params());
        QCOMPARE(waitForError(link.open()), std::nullopt);
        // 1 MiB is 1048576 bytes, the total that the error pattern below spells out. Changing the
        // size means changing the pattern as well.
        const QByteArray flood(1024 * 1024, 'x');
        QElapsedTimer asking;
        asking.start();
        const QFuture<void> written = link.write(flood);
        // The caller's event loop goes on while the port takes its time.
        QVERIFY(asking.elapsed() < SerialLink::writeTimeoutMs / 3);
        // Still pending at this point: the write neither blocked its caller nor gave up early.
        QVERIFY(!written.isFinished());
        const auto failure = waitForError(written);
        static const QRegularExpression shortWrite(QStringLiteral("^Bad state: 写入不完整：(\\d+)/1048576$"));
        const QRegularExpressionMatch match = shortWrite.match(failure.value_or(QString()));
        QVERIFY2(match.hasMatch(), qPrintable(failure.value_or(QStringLiteral("<written>"))));
        // The pattern also matches a full count, so the number that went out is checked separately
        // to be below the total.
        QVERIFY(match.captured(1).toInt() < flood.size());
        link.close();
    }

    // What the port has not taken yet is the link's backlog; a writer that
    // waits for room hears as the far end reads it.
    void backlogShrinksAsTheFarEndReads_data() { addPaths(); }
    void backlogShrinksAsTheFarEndReads()
    {
        QFETCH(QString, path);
        usePath(path);
        PtyPair pty;
        SerialLink link(pty.path(), params());
        QCOMPARE(waitForError(link.open()), std::nullopt);
        QSignalSpy reduced(&link, &BaseLink::backlogReduced);
        const QByteArray flood(1024 * 1024, 'x');
        const QFuture<void> written = link.write(flood);
        // The backlog counts from the moment write() returns. It is already smaller than the flood
        // because the port has taken a first part by then.
        QVERIFY(link.bytesPending() > 0);
        QVERIFY(link.bytesPending() < flood.size());

        qsizetype received = 0;
        const QDeadlineTimer deadline(SerialLink::writeTimeoutMs);
        // The wait in each round runs the event loop, which the link needs for its signals. Only
        // the missing bytes are asked for, so the count cannot pass the size of the flood.
        while (received < flood.size() && !deadline.hasExpired()) {
            QTest::qWait(1);
            received += pty.receive(flood.size() - received, 1).size();
        }
        QCOMPARE(received, flood.size());
        QCOMPARE(waitForError(written), std::nullopt);
        QCOMPARE(link.bytesPending(), 0);
        QVERIFY(!reduced.isEmpty());
        link.close();
    }

    // Unplugging (here: the far end of the pty closing) is reported once; the
    // link then stays silent and costs nothing until it is closed.
    void vanishingPortFailsOnce_data() { addPaths(); }
    void vanishingPortFailsOnce()
    {
        QFETCH(QString, path);
        usePath(path);
        PtyPair pty;
        SerialLink link(pty.path(), params());
        QSignalSpy stateSpy(&link, &BaseLink::stateChanged);
        QCOMPARE(waitForError(link.open()), std::nullopt);
        // Lets both opening states arrive before the device goes, so that what follows comes from
        // the loss alone.
        QTRY_COMPARE(stateSpy.size(), 2);

        pty.closeFarEnd();
        QTRY_COMPARE(statesOf(stateSpy).last(), LinkState::failed);
        const auto cpuBefore = cpuTime();
        QTest::qWait(1000);
        // A thread polling the dead descriptor without pause would use about a full second of
        // processor time during the wait; half of that is the limit.
        QVERIFY2(cpuTime() - cpuBefore < std::chrono::milliseconds(500), "the link spins after its port vanished");
        QCOMPARE(statesOf(stateSpy).count(LinkState::failed), 1);
        link.close();
        // Closing after a failure still reports closed, so an owner can rely on that state as the
        // last one.
        QTRY_COMPARE(statesOf(stateSpy).last(), LinkState::closed);
    }

    // The session's thread may be busy (painting, a dialog) while a device
    // floods the port, which holds only a few kilobytes: the link reads on
    // meanwhile, and every byte arrives in order.
    void readsOnWhileItsThreadIsBusy_data() { addPaths(); }
    void readsOnWhileItsThreadIsBusy()
    {
        QFETCH(QString, path);
        usePath(path);
        PtyPair pty;
        SerialLink link(pty.path(), params());
        QByteArray got;
        connect(&link, &BaseLink::dataReceived, this, [&got](const QByteArray &bytes) { got += bytes; });
        QCOMPARE(waitForError(link.open()), std::nullopt);
        QByteArray flood;
        // Consecutive numbers, one a line, make lost, repeated or swapped bytes show up in the
        // final comparison, which a run of equal bytes would not.
        for (int i = 0; flood.size() < 1024 * 1024; ++i)
            flood += QByteArray::number(i) + '\n';
        std::atomic<bool> sent = false;
        std::thread device([&] { sent = pty.send(flood); });
        // No events run on this thread meanwhile.
        const QDeadlineTimer busy(10000);
        // Sleeps instead of using qWait, because qWait would run events and the thread would no
        // longer count as busy.
        while (!sent && !busy.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Noted before the event loop runs again. The QTRY_VERIFY below lets a late sender finish
        // too, so `sent` by itself would no longer tell when it happened.
        const bool sentWhileBusy = sent;
        QTRY_VERIFY(sent);
        device.join();
        QVERIFY2(sentWhileBusy, "the port was not read while the link's thread was busy");
        QTRY_COMPARE(got.size(), flood.size());
        QCOMPARE(got, flood);
    }

    // What nobody takes is not read without bound: the rest waits in the system.
    void aFloodNobodyTakesWaitsInTheSystem()
    {
        PtyPair pty;
        SerialLink link(pty.path(), params());
        qint64 got = 0;
        connect(&link, &BaseLink::dataReceived, this, [&got](const QByteArray &bytes) { got += bytes.size(); });
        QCOMPARE(waitForError(link.open()), std::nullopt);
        // Three times what the reader may hold, so a reader that stops at its bound leaves the
        // device stuck well before the end. It has to be a whole number of blocks: the device
        // sends only full blocks, and the total received is compared for equality.
        constexpr qint64 total = 3 * PortReader::maxWaiting;
        const QByteArray block(64 * 1024, 'x');
        std::atomic<qint64> sent = 0;
        std::thread device([&] {
            while (sent < total && pty.send(block))
                sent += block.size();
        });
        // No events run during this second, so nothing is taken from the reader and its store can
        // only fill up.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const qint64 sentWhileBusy = sent;
        QTRY_COMPARE_WITH_TIMEOUT(got, total, 30000);
        device.join();
        QVERIFY2(sentWhileBusy < total, qPrintable(QString::number(sentWhileBusy)));
    }

    // Whatever the path leads to, the refusal says what it is.
    void pathsThatAreNoSerialDeviceSayWhy()
    {
        QTemporaryDir scratch;
        const QString file = scratch.filePath(QStringLiteral("file"));
        QFile(file).open(QIODevice::WriteOnly);
        const QString fifo = scratch.filePath(QStringLiteral("fifo"));
        // A fifo has nobody at its other end here. A plain blocking open for reading would hang on
        // it, so this case also shows that open() returns.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QList<std::pair<QString, QString>> cases{
            {scratch.filePath(QStringLiteral("missing")), QStringLiteral("No such file or directory")},
            {file, QStringLiteral("Not a serial device")},
            {scratch.path(), QStringLiteral("Not a serial device")},
            {fifo, QStringLiteral("Not a serial device")},
            {QStringLiteral("/dev/null"), QStringLiteral("Not a serial device")},
        };
        usePath(QStringLiteral("library"));
        for (const auto &[path, reason] : cases) {
            SerialLink link(path, params());
            QSignalSpy stateSpy(&link, &BaseLink::stateChanged);
            // The text is the path, a full-width colon and the reason, so the user sees which path
            // was refused.
            QCOMPARE(waitForError(link.open()), path + QStringLiteral("：") + reason);
            QTRY_COMPARE(statesOf(stateSpy), (QList<LinkState>{LinkState::opening, LinkState::failed}));
        }
    }

    // A port whose far end has gone refuses writes with the system's words.
    void writeErrorsCarryTheSystemsWords_data() { addPaths(); }
    void writeErrorsCarryTheSystemsWords()
    {
        QFETCH(QString, path);
        usePath(path);
        PtyPair pty;
        SerialLink link(pty.path(), params());
        QCOMPARE(waitForError(link.open()), std::nullopt);
        pty.closeFarEnd();
        // The write follows before this thread has run any events, so the link still counts as
        // open and the system's error comes through instead of the "not open" refusal.
        QCOMPARE(waitForError(link.write("x"_qba)), qt_error_string(EIO));
        link.close();
    }

    void deniedAccessCarriesAHint_data() { addPaths(); }
    void deniedAccessCarriesAHint()
    {
        QFETCH(QString, path);
        usePath(path);
        PtyPair pty;
        // Names the one path the shim is to refuse. It must be set before open(), and cleanup()
        // removes it.
        qputenv("QUORVIX_SHIM_DENY", pty.path().toLocal8Bit());
        SerialLink link(pty.path(), params());
        try {
            // Caught by type rather than through waitForError, because the hint is a separate part
            // of PortOpenError. waitForFinished() rethrows what the future holds.
            link.open().waitForFinished();
            QFAIL("a denied port opened");
        } catch (const PortOpenError &error) {
            QCOMPARE(error.text(), qt_error_string(EACCES));
            // The hint has to name the group that owns the device node, since that is what a user
            // without access needs to know.
            QVERIFY2(error.hint().contains(QFileInfo(pty.path()).group()), qPrintable(error.hint()));
        }
    }
};

// An application without a GUI is enough: futures and signals need an event loop, but no window.
QTEST_GUILESS_MAIN(TestSerialLink)
#include "test_serial_link.moc"
