// Log files: with logToFile on, every appended line also lands in a file of
// its own per opened channel; a folder that cannot take the file is reported
// once and switches the feature off.
#include "session/app_state.h"
#include "session/workspace.h"
#include "support/future_wait.h"
#include "support/session_fixture.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sorted by name. The names begin with date and time, so files from different seconds come in the
// order they were opened. A missing folder gives an empty list.
QStringList logFiles(const QString &folder)
{
    return QDir(folder).entryList({u"*.log"_qs}, QDir::Files, QDir::Name);
}

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The line feed at the end of the file leaves an empty last part: "a\nb\n" splits into a, b
    // and an empty string. Dropping it makes the size the number of lines. An empty file ends up
    // as an empty list, and split() returns at least one part, so last() is valid.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// The tests switch logging on in the settings and then append lines with addSys(), onRxRaw() or a
// real connection; the file comes into being with the first line, not with the setting. Writes are
// buffered, so a test has to flush, close or wait before it reads the file back.
class TestLogFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Clears the saved configuration before each test and data row, so that log settings do not
    // carry over.
    void init() { forgetSavedConfig(); }

    void eachOpenWritesAFileOfItsOwn()
    {
        QTemporaryDir folder;
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        AppState state;
        useTcpClient(state, server.serverPort());
        state.settings.app.logToFile = true;
        state.settings.app.logDir = folder.path();
        // Makes the bodies below appear as hex, "01 02" and "AA".
        state.settings.receive.hexView = true;

        // The lengths are given explicitly, so the arrays hold exactly these bytes.
        for (const QByteArray &payload : {QByteArray("\x01\x02", 2), QByteArray("\xAA", 1)}) {
            QCOMPARE(waitForError(state.openLink()), std::nullopt);
            QTRY_VERIFY(server.hasPendingConnections());
            QTcpSocket *peer = server.nextPendingConnection();
            peer->write(payload);
            const qint64 before = state.rxFrames;
            // Closing only after the frame has been counted puts the received line between the
            // opening and the closing one.
            QTRY_COMPARE(state.rxFrames, before + 1);
            QCOMPARE(waitForError(state.closeLink()), std::nullopt);
            QVERIFY(!state.logFile.isOpen());
        }

        const QStringList files = logFiles(folder.path());
        // Both connections can fall into the same second, so the names must still differ, and the
        // checks below rely on them sorting in the order of opening.
        QCOMPARE(files.size(), 2);
        const QString label = u"TCP 127.0.0.1:"_qs + QString::number(server.serverPort());
        const QStringList first = fileLines(folder.filePath(files.at(0)));
        // One connection gives three lines: opened, received, closed. The closing line must
        // therefore be written before the file is closed.
        QCOMPARE(first.size(), 3);
        QVERIFY(first.at(0).endsWith(u" SYS 已打开 "_qs + label));
        QVERIFY(first.at(1).endsWith(u" RX  [127.0.0.1:"_qs + QString::number(server.serverPort()) + u"] 01 02"_qs));
        QVERIFY(first.at(2).endsWith(u" SYS 已关闭 TCP 客户端"_qs));
        const QStringList second = fileLines(folder.filePath(files.at(1)));
        QCOMPARE(second.size(), 3);
        QVERIFY(second.at(1).endsWith(u"] AA"_qs));
        // Still on, so no write failure has switched the feature off along the way.
        QVERIFY(state.settings.app.logToFile);
    }

    void linesReachTheFileSoonWithoutAClose()
    {
        QTemporaryDir home;
        AppState state;
        // With no log folder set, the place of this file decides where the logs go.
        state.configPath = QDir(home.path()).filePath(u"config.xml"_qs);
        state.settings.app.logToFile = true;
        // No folder chosen: a "logs" folder beside config.xml.
        state.injectDemoRx();
        state.addSys(u"第二行"_qs);
        const QString folder = QDir(home.path()).filePath(u"logs"_qs);
        QCOMPARE(logFiles(folder).size(), 1);
        const QString path = QDir(folder).filePath(logFiles(folder).first());
        QCOMPARE(state.logFile.path(), path);
        // Nothing flushes or closes the file here, so the lines have to reach it by themselves
        // within the waiting time.
        QTRY_COMPARE(fileLines(path).size(), 2);
        // No channel was ever chosen, so the source in brackets is the placeholder for that.
        QVERIFY(fileLines(path).at(0).endsWith(u" RX  [未选择端口] .U....*\\r\\n"_qs));
        QVERIFY(fileLines(path).at(1).endsWith(u" SYS 第二行"_qs));
    }

    void receivedTextIsDecodedLineByLine()
    {
        QTemporaryDir folder;
        AppState state;
        state.settings.app.logToFile = true;
        state.settings.app.logDir = folder.path();
        state.settings.receive.encoding = TextEncoding::gb18030;
        state.settings.receive.framing = Framing::lines;
        // Both lines arrive in a single call. The line framing cuts them into two frames, and each
        // has to be decoded and written as a line of its own.
        state.onRxRaw(QByteArray::fromHex("CEC2B6C80D0A") + QByteArray::fromHex("CAAAB6C80D0A"));
        QCOMPARE(state.rxFrames, 2);
        // Reading goes through a second QFile, which does not see what the writer still holds in
        // its buffer.
        state.logFile.flush();
        const QStringList lines = fileLines(state.logFile.path());
        QCOMPARE(lines.size(), 2);
        // The body ends with the text itself: the line break that ended the frame is not shown as
        // escapes.
        QVERIFY2(lines.at(0).endsWith(u" RX  [未选择端口] 温度"_qs), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).endsWith(u" RX  [未选择端口] 湿度"_qs), qPrintable(lines.at(1)));
    }

    void switchedOffAFileIsClosedAndNothingMoreWritten()
    {
        QTemporaryDir folder;
        AppState state;
        state.settings.app.logToFile = true;
        state.settings.app.logDir = folder.path();
        state.addSys(u"写入"_qs);
        QVERIFY(state.logFile.isOpen());
        state.settings.app.logToFile = false;
        state.addSys(u"不写入"_qs);
        // The setting is changed directly, so the state notices it with the next appended line,
        // which closes the file and is not written to it.
        QVERIFY(!state.logFile.isOpen());
        const QStringList files = logFiles(folder.path());
        QCOMPARE(files.size(), 1);
        QCOMPARE(fileLines(folder.filePath(files.first())).size(), 1);
    }

    void unwritableFolderIsReportedOnceAndSwitchesOff()
    {
        QTemporaryDir scratch;
        // A regular file where the folder should be: no file can go below it.
        const QString blocked = scratch.filePath(u"not-a-folder"_qs);
        QFile plain(blocked);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        AppState state;
        state.settings.app.logToFile = true;
        state.settings.app.logDir = blocked;
        // Cleared first, so that the check below proves that the failure itself set it.
        state.dirty = false;
        // Three lines, each of which would try to open a file; a single report shows that the
        // first failure ended the attempts.
        for (int i = 0; i < 3; ++i)
            state.injectDemoRx();

        QVERIFY(!state.settings.app.logToFile);
        // Switching off changes a setting, so the configuration counts as modified.
        QVERIFY(state.dirty);
        // Receiving goes on without the file.
        QCOMPARE(state.rxFrames, 3);
        int failures = 0;
        for (const QString &text : errTexts(state))
            failures += text.startsWith(u"日志文件写入失败："_qs) ? 1 : 0;
        QCOMPARE(failures, 1);
        QVERIFY(hasErrLineStartingWith(state, u"日志文件写入失败：无法创建目录 "_qs));
        QVERIFY(!state.logFile.isOpen());
    }

    // Sessions of one window logging in the same second write a file each,
    // named after the session; a session on its own names its file by the
    // time alone.
    void sessionsOfOneSecondKeepFilesOfTheirOwn()
    {
        QTemporaryDir folder;
        Workspace workspace;
        // References to sessions are kept while more are added, so add() must not move the ones
        // that exist.
        AppState &first = workspace.session(0);
        AppState &second = *workspace.add();
        AppState &third = *workspace.add();
        workspace.rename(0, u"bench"_qs);
        workspace.rename(1, u"../温度/探头"_qs);
        for (AppState *state : {&first, &second, &third}) {
            // A fixed clock gives all three the same time stamp, so only the session part can keep
            // their names apart.
            state->clock = [] { return QDateTime(QDate(2024, 5, 1), QTime(9, 30, 15)); };
            state->settings.channel = ChannelKind::tcpServer;
            // The third session is not renamed; its part of the file name comes from the channel
            // and this port.
            state->settings.network.serverPort = 7001;
            state->settings.app.logToFile = true;
            state->settings.app.logDir = folder.path();
        }
        first.addSys(u"first's line"_qs);
        second.addSys(u"second's line"_qs);
        third.addSys(u"third's line"_qs);
        // Written after the other two, to show that a session goes on with its own file and lines
        // do not mix.
        first.addSys(u"first's second line"_qs);
        for (AppState *state : {&first, &second, &third})
            state->logFile.flush();

        const QStringList files = logFiles(folder.path());
        // Sorted by character code, a dot comes before T and T before b, so the order is second,
        // third, first session. The checks below use these indexes.
        QCOMPARE(files, (QStringList{u"quorvix-20240501-093015-.._温度_探头.log"_qs, u"quorvix-20240501-093015-TCP 服务器 _7001.log"_qs,
                                     u"quorvix-20240501-093015-bench.log"_qs}));
        const auto linesOf = [&folder](const QString &file) {
            QStringList texts;
            // Drops the time and keeps what follows the first direction mark.
            for (const QString &line : fileLines(folder.filePath(file)))
                texts.append(line.section(u" SYS "_qs, 1));
            return texts;
        };
        QCOMPARE(linesOf(files.at(2)), (QStringList{u"first's line"_qs, u"first's second line"_qs}));
        QCOMPARE(linesOf(files.at(0)), QStringList{u"second's line"_qs});
        QCOMPARE(linesOf(files.at(1)), QStringList{u"third's line"_qs});

        QTemporaryDir aloneFolder;
        AppState alone;
        // The same second again, but outside a workspace, so the name consists of the time alone.
        alone.clock = first.clock;
        alone.settings.app.logToFile = true;
        alone.settings.app.logDir = aloneFolder.path();
        alone.addSys(u"alone"_qs);
        QCOMPARE(logFiles(aloneFolder.path()), QStringList{u"quorvix-20240501-093015.log"_qs});
    }

    // Whoever typed a session's name, it stays one part of one file name in
    // the log folder.
    void namesFitForFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("part");
        QTest::newRow("plain") << u"bench"_qs << u"bench"_qs;
        // Blanks at both ends are removed, the one inside stays.
        QTest::newRow("Chinese and blanks") << u"  温度 探头 "_qs << u"温度 探头"_qs;
        // Each slash becomes an underscore while the dots stay, so the name can no longer lead out
        // of the folder.
        QTest::newRow("folders") << u"../../etc/passwd"_qs << u".._.._etc_passwd"_qs;
        // The colon and the backslash are replaced one by one, hence two underscores in a row.
        QTest::newRow("other systems' separators") << u"C:\\logs|x"_qs << u"C__logs_x"_qs;
        QTest::newRow("control characters") << u"a\tb\nc\u007f"_qs << u"a_b_c_"_qs;
        // This character reverses the display of what follows and could make a file name look as
        // if it ended differently.
        QTest::newRow("direction override") << u"abc\u202Etxt.exe"_qs << u"abc_txt.exe"_qs;
        QTest::newRow("long") << QString(60, u'长') << QString(LogFileWriter::maxNamePart, u'长');
        // The emoji takes two UTF-16 units, and the limit falls between them. Half a pair is not
        // valid text, so the whole pair goes and the result is one unit shorter than the limit.
        QTest::newRow("long, cut inside a pair") << QString(LogFileWriter::maxNamePart - 1, u'a') + u"😀b"_qs
                                                 << QString(LogFileWriter::maxNamePart - 1, u'a');
        QTest::newRow("blank") << u" 	 "_qs << QString();
    }

    void namesFitForFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, part);
        QCOMPARE(LogFileWriter::fileNamePart(name), part);
        const QString named = LogFileWriter::withName(u"/var/log/run.log"_qs, name);
        // The part goes between the base name and the extension after a hyphen. If nothing is left
        // of the name, the path stays as it is, without a stray hyphen.
        QCOMPARE(named, part.isEmpty() ? u"/var/log/run.log"_qs : u"/var/log/run-"_qs + part + u".log"_qs);
        // Whatever the name contains, the folder must not change.
        QCOMPARE(QFileInfo(named).absolutePath(), u"/var/log"_qs);
    }

    // A disk that fills up says so, in the system's words.
    void fullDiskIsReportedInTheSystemsWords()
    {
        SmallDisk disk(64);
        if (!disk.isMounted())
            QSKIP("mounting a small tmpfs needs root");
        AppState state;
        state.settings.app.logToFile = true;
        state.settings.app.logDir = disk.path();
        const QString bulky(2000, u'x');
        // Ends as soon as a failure has switched logging off; the 200 rounds are a limit in case
        // none occurs.
        for (int i = 0; i < 200 && state.settings.app.logToFile; ++i) {
            state.addSys(bulky);
            // Without the flush, the lines could sit in the buffer and the full disk would show up
            // only later.
            state.logFile.flush();
        }
        QVERIFY(!state.settings.app.logToFile);
        const QStringList files = logFiles(disk.path());
        // The failure must not lead to a second file being started.
        QCOMPARE(files.size(), 1);
        QVERIFY(hasErrLine(state, u"日志文件写入失败："_qs + QDir::toNativeSeparators(disk.filePath(files.first()))
                                      + u"："_qs + qt_error_string(ENOSPC)));
    }
};

// The sockets and the delayed writing need an event loop but no window.
QTEST_GUILESS_MAIN(TestLogFile)
#include "test_log_file.moc"
