// The log written to a file the user chose: the text and CSV layouts byte for
// byte, CSV quoting, and what a failed write reports.
#include "session/log_export.h"
#include "support/future_wait.h"
#include "support/small_disk.h"

#include <QFile>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Lets a QVariant hold the type, which is how a test table stores its columns. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(TextEncoding)

namespace {

// Single-digit hour, minute, second, month and day, and 42 ms, so that missing zero padding would
// show in the expected text.
const QDateTime at(QDate(2025, 3, 4), QTime(9, 5, 7, 42));

// A received, a sent, a system and an error line, with the characters CSV must quote.
std::deque<LogLine> sampleLog()
{
    // The entries lie 1 ms apart, which gives the times .042 to .045. The sent bytes hold one that
    // is not ASCII, a comma and a quote; the last message holds a line feed.
    return {
        {at, LogDir::rx, u"COM3 · 115200 8N1"_qs, QByteArray("OK\r\n"), std::nullopt},
        {at.addMSecs(1), LogDir::tx, u"127.0.0.1:9000"_qs, QByteArray::fromHex("AA2C22"), std::nullopt},
        {at.addMSecs(2), LogDir::sys, std::nullopt, std::nullopt, u"已打开 TCP \"a\", b"_qs},
        {at.addMSecs(3), LogDir::err, std::nullopt, std::nullopt, u"发送失败：x\ny"_qs},
    };
}

// Many received lines of `size` bytes each.
std::deque<LogLine> bulkyLog(int count, int size)
{
    std::deque<LogLine> logs;
    // The letters run from a to z and start over. No body contains a line feed, so a text export
    // has one line per entry, which the background test counts.
    for (int i = 0; i < count; ++i)
        logs.push_back({at.addMSecs(i), LogDir::rx, std::nullopt, QByteArray(size, char('a' + i % 26)), std::nullopt});
    return logs;
}

// A failed check returns from this helper only: the test is marked as failed but goes on. The file
// is closed on return, so its content is in place before an export starts.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a comparison with expected content fails
    // instead of stopping here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tests take two ways into the same export: render() returns the bytes, while write() and
// start() put them into a file, in the caller's thread or behind a future. An empty optional means
// success, anything else holds the reason. A failed or stopped export must leave the folder as it
// was, which the tests check by reading the old file again and listing its neighbours.
class TestLogExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textFollowsTheBodyFormat_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<bool>("mixed");
        QTest::addColumn<QString>("expected");
        // System and error lines carry text instead of bytes, so they look the same in all three
        // formats. Their line feeds are written as they are: the error entry takes up two lines.
        const QString tail = u"09:05:07.044 SYS 已打开 TCP \"a\", b\n"
                             u"09:05:07.045 ERR 发送失败：x\ny\n"_qs;
        // As text, CR and LF appear as escapes and the byte AA, which is not valid text by itself,
        // as a dot.
        QTest::newRow("text") << false << false
                              << u"09:05:07.042 RX  [COM3 · 115200 8N1] OK\\r\\n\n"
                                 u"09:05:07.043 TX  [127.0.0.1:9000] .,\"\n"_qs + tail;
        QTest::newRow("hex") << true << false
                             << u"09:05:07.042 RX  [COM3 · 115200 8N1] 4F 4B 0D 0A\n"
                                u"09:05:07.043 TX  [127.0.0.1:9000] AA 2C 22\n"_qs + tail;
        // Mixed puts the hex first, then two blanks and the text between bars.
        QTest::newRow("mixed") << false << true
                               << u"09:05:07.042 RX  [COM3 · 115200 8N1] 4F 4B 0D 0A  |OK\\r\\n|\n"
                                  u"09:05:07.043 TX  [127.0.0.1:9000] AA 2C 22  |.,\"|\n"_qs + tail;
    }

    void textFollowsTheBodyFormat()
    {
        QFETCH(bool, hex);
        QFETCH(bool, mixed);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"log.txt"_qs);
        QCOMPARE(LogExport::write(path, sampleLog(), LogExport::Format::text, {hex, mixed}), std::nullopt);
        QCOMPARE(QString::fromUtf8(readAll(path)), expected);
    }

    void csvHasColumnsAndQuoting()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"log.csv"_qs);
        // The view's format does not change the CSV: it carries both renderings.
        QCOMPARE(LogExport::write(path, sampleLog(), LogExport::Format::csv, {true, false}), std::nullopt);
        // The file opens with a byte order mark, by which spreadsheet programs recognise UTF-8,
        // and its rows end in CR LF. The sent text .," shows the quoting: its quote is doubled and
        // the field wrapped, which gives ".,""". The last two columns stay empty, as these entries
        // have neither a reading nor a reply time.
        const QString expected = u"\uFEFFtime,direction,source,hex,text,decoded,reply_ms\r\n"
                                 u"2025-03-04 09:05:07.042,RX,COM3 · 115200 8N1,4F 4B 0D 0A,OK\\r\\n,,\r\n"
                                 u"2025-03-04 09:05:07.043,TX,127.0.0.1:9000,AA 2C 22,\".,\"\"\",,\r\n"
                                 u"2025-03-04 09:05:07.044,SYS,,,\"已打开 TCP \"\"a\"\", b\",,\r\n"
                                 u"2025-03-04 09:05:07.045,ERR,,,\"发送失败：x\ny\",,\r\n"_qs;
        // Compared as bytes, so that the byte order mark and the row ends count as well.
        QCOMPARE(readAll(path), expected.toUtf8());
    }

    void textIsDecodedWithTheEncoding_data()
    {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<bool>("lineRows");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        const QString text = u"温度 23℃\r\n"_qs;
        QTest::newRow("utf-8") << TextEncoding::utf8 << false << text.toUtf8() << u"温度 23℃\\r\\n"_qs;
        // The same text as in the row above in another encoding; the shown result must not differ.
        QTest::newRow("gb18030") << TextEncoding::gb18030 << false << QByteArray::fromHex("CEC2B6C8203233A1E60D0A")
                                 << u"温度 23℃\\r\\n"_qs;
        // With line rows, each entry is a line already, so its closing CR LF is left out instead
        // of being shown as escapes.
        QTest::newRow("gb18030 line rows") << TextEncoding::gb18030 << true
                                           << QByteArray::fromHex("CEC2B6C8203233A1E60D0A") << u"温度 23℃"_qs;
        // Each byte outside ASCII becomes one dot: the two characters in front take 3 bytes each
        // in UTF-8 and give six dots, the degree sign gives three.
        QTest::newRow("ascii") << TextEncoding::ascii << false << text.toUtf8() << u"...... 23...\\r\\n"_qs;
    }

    // The text file's body and the CSV's text column read as the view does.
    void textIsDecodedWithTheEncoding()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(bool, lineRows);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        // The entry has no source, so the text line has no brackets between the direction and the
        // body.
        const std::deque<LogLine> log{{at, LogDir::rx, std::nullopt, bytes, std::nullopt}};
        const LogText::BodyFormat format{false, false, encoding, lineRows};
        QCOMPARE(QString::fromUtf8(LogExport::render(log, LogExport::Format::text, format)),
                 u"09:05:07.042 RX  "_qs + shown + u'\n');
        const QString csv = QString::fromUtf8(LogExport::render(log, LogExport::Format::csv, format));
        // The row has to end with the text and two empty columns. None of the texts in the table
        // needs quotes, so they can be compared as they are.
        QVERIFY2(csv.endsWith(u','+ shown + u",,\r\n"_qs), qPrintable(csv));
    }

    // What the receive path read in a frame follows the body in the text
    // file and has columns of its own in the CSV: a decoded frame with its
    // reply time, and bytes that made no frame.
    void readingsFollowTheBody()
    {
        LogLine frame{at, LogDir::rx, std::nullopt, QByteArray("OK"), std::nullopt};
        frame.cut = LogLine::Cut::frame;
        frame.meaning = u"temp=23.5 °C  rpm=1200"_qs;
        frame.replyMs = 20.3;
        LogLine skipped{at, LogDir::rx, std::nullopt, QByteArray::fromHex("01"), std::nullopt};
        skipped.cut = LogLine::Cut::skipped;
        const std::deque<LogLine> log{frame, skipped};
        const LogText::BodyFormat hex{true, false};
        // The reading follows the body after two blanks, then the reply time; the skipped bytes
        // get a note in the same place.
        QCOMPARE(QString::fromUtf8(LogExport::render(log, LogExport::Format::text, hex)),
                 u"09:05:07.042 RX  4F 4B  temp=23.5 °C  rpm=1200  应答 20.3 ms\n"
                 u"09:05:07.042 RX  01  已跳过\n"_qs);
        // No field here contains CR LF, so the split yields whole rows, with the header at index
        // 0.
        const QStringList csv = QString::fromUtf8(LogExport::render(log, LogExport::Format::csv, hex)).split(u"\r\n"_qs);
        QCOMPARE(csv.at(1), u"2025-03-04 09:05:07.042,RX,,4F 4B,OK,temp=23.5 °C  rpm=1200,20.3"_qs);
        // The byte 01 cannot be printed and shows as a dot. The note goes into the decoded column,
        // and the reply time stays empty.
        QCOMPARE(csv.at(2), u"2025-03-04 09:05:07.042,RX,,01,.,已跳过,"_qs);
    }

    void csvFieldQuotesOnlyWhatItMust_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << u"AA 55"_qs << u"AA 55"_qs;
        // An empty value stays an empty field, without a pair of quotes.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("comma") << u"a,b"_qs << u"\"a,b\""_qs;
        // Each inner quote is doubled and the whole is wrapped, so the field ends in three quotes:
        // two for the inner one and one that closes it.
        QTest::newRow("quote") << u"say \"hi\""_qs << u"\"say \"\"hi\"\"\""_qs;
        QTest::newRow("line feed") << u"a\nb"_qs << u"\"a\nb\""_qs;
        // A carriage return alone is enough to need quotes, even without a line feed.
        QTest::newRow("carriage return") << u"a\rb"_qs << u"\"a\rb\""_qs;
    }

    void csvFieldQuotesOnlyWhatItMust()
    {
        QFETCH(QString, value);
        QFETCH(QString, field);
        QCOMPARE(LogExport::csvField(value), field);
    }

    // A disk that fills up part way: the export fails with the system's
    // words and the file that was there stays as it was.
    void fullDiskFailsAndKeepsTheOldFile()
    {
        SmallDisk disk(64);
        // Mounting takes rights that a normal test run may lack, so the test is skipped then, not
        // failed.
        if (!disk.isMounted())
            QSKIP("mounting a small tmpfs needs root");
        const QString path = disk.filePath(u"log.txt"_qs);
        writeFile(path, "the previous export\n");
        // About 200 KiB of bodies, which must not fit on the disk, while the old file written
        // before does.
        const auto failure = LogExport::write(path, bulkyLog(200, 1024), LogExport::Format::text, {});
        QCOMPARE(failure, std::optional(qt_error_string(ENOSPC)));
        QCOMPARE(readAll(path), QByteArray("the previous export\n"));
        // Besides the old content, the folder listing matters: no partly written file may be left
        // next to it.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{u"log.txt"_qs});
    }

    // Entries are written a batch at a time; stopping between batches keeps
    // the old file.
    void stoppingKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"log.csv"_qs);
        writeFile(path, "old");
        QList<qsizetype> progress;
        const auto failure = LogExport::write(path, bulkyLog(2000, 1024), LogExport::Format::csv, {},
                                              [&progress](qsizetype done) {
                                                  progress << done;
                                                  // The size already includes the current call, so the
                                                  // first two calls return true and the third returns
                                                  // false, which stops the export.
                                                  return progress.size() < 3;
                                              });
        // A stop asked for by the callback also counts as a failure, so a caller does not take the
        // file for a finished export.
        QVERIFY(failure.has_value());
        QCOMPARE(progress.size(), 3);
        // The values are counts of entries done. The third is still below 2000, so the stop came
        // in the middle of the log.
        QVERIFY(progress.at(0) > 0 && progress.at(0) < progress.at(1) && progress.at(2) < 2000);
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"log.csv"_qs});
    }

    // In the background: progress up to every entry, then the whole file; a
    // failure comes back through the future.
    void backgroundExportReportsProgressAndFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"log.txt"_qs);
        const std::deque<LogLine> logs = bulkyLog(3000, 100);
        QFutureWatcher<void> watcher;
        // Connected before setFuture(), so that no progress of a fast export is missed.
        QSignalSpy progress(&watcher, &QFutureWatcher<void>::progressValueChanged);
        watcher.setFuture(LogExport::start(path, logs, LogExport::Format::text, {}));
        QCOMPARE(waitForError(watcher.future()), std::nullopt);
        // Progress signals are delivered through the event loop and can come after the end of the
        // work, hence the wait for the last one.
        QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toInt() == 3000);
        const QString reference = dir.filePath(u"reference.txt"_qs);
        QCOMPARE(LogExport::write(reference, logs, LogExport::Format::text, {}), std::nullopt);
        // The background export has to produce the same bytes as the direct one.
        QCOMPARE(readAll(path), readAll(reference));
        QVERIFY(readAll(path).count('\n') == 3000);

        // The missing folder is not created; the reason has to arrive through the future, as no
        // return value can carry it.
        const auto failure = waitForError(
            LogExport::start(dir.filePath(u"missing/log.txt"_qs), logs, LogExport::Format::text, {}));
        QVERIFY(failure.has_value() && !failure->isEmpty());
    }

    void failedWriteSaysWhyAndLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"missing/folder/log.txt"_qs);
        const auto failure = LogExport::write(path, sampleLog(), LogExport::Format::text, {});
        QVERIFY(failure.has_value());
        QVERIFY(!failure->isEmpty());
        QVERIFY(!QFile::exists(path));
    }
};

// QFutureWatcher delivers its signals through an event loop, which a QCoreApplication provides
// without a window.
QTEST_GUILESS_MAIN(TestLogExport)
#include "test_log_export.moc"
