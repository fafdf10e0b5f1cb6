// The rows of several sessions in one log: in the order their bytes were
// read on real ports while the event loop is held up, followed step by step
// through appends, trims, clears and sessions that leave or are destroyed,
// and exported with each row's session.
#include "session/app_state.h"
#include "session/log_export.h"
#include "session/merged_log.h"
#include "support/future_wait.h"
#include "support/pty_pair.h"
#include "support/session_fixture.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <tuple>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

Q_DECLARE_METATYPE(LogExport::Format)

namespace {

// Sessions by name, the names the merged log is given.
struct NamedSessions {
    std::map<QString, std::unique_ptr<AppState>> byName;
    QHash<const AppState *, QString> names;

    // A session with line rows and an empty log, so that the rows a test
    // makes are all it holds.
    AppState &add(const QString &name)
    {
        auto &state = byName[name] = std::make_unique<AppState>();
        scanFinds(*state);
        state->settings.receive.framing = Framing::lines;
        state->clearLogs();
        names.insert(state.get(), name);
        return *state;
    }
    AppState *operator[](const QString &name) const
    {
        const auto found = byName.find(name);
        return found == byName.end() ? nullptr : found->second.get();
    }
    std::function<QString(const AppState &)> nameOf() const
    {
        return [this](const AppState &state) { return names.value(&state); };
    }
};

// `text` arrives as one line, read at `stamp`.
void receive(AppState &state, const QString &text, qint64 stamp)
{
    const QByteArray line = text.toUtf8() + '\n';
    state.onRxRaw(line, {}, {{line.size(), stamp}});
}

// The rows of `followed`, put in order from scratch: by stamp, then by the
// session's place, then by the session's own order.
QList<const LogLine *> orderedFromScratch(const QList<AppState *> &followed)
{
    std::vector<std::tuple<qint64, int, std::size_t, const LogLine *>> rows;
    for (int place = 0; place < followed.size(); ++place) {
        if (!followed[place])
            continue;
        const std::deque<LogLine> &logs = followed[place]->logs;
        for (std::size_t row = 0; row < logs.size(); ++row)
            rows.emplace_back(logs[row].stamp, place, row, &logs[row]);
    }
    std::sort(rows.begin(), rows.end());
    QList<const LogLine *> lines;
    for (const auto &row : rows)
        lines << std::get<3>(row);
    return lines;
}

QList<const LogLine *> linesOf(MergedLog &merged)
{
    QList<const LogLine *> lines;
    for (qsizetype row = 0; row < merged.size(); ++row)
        lines << &merged.row(row).line;
    return lines;
}

// "name:text" for each row, in the merged order.
QStringList shown(MergedLog &merged, const NamedSessions &sessions)
{
    QStringList rows;
    for (qsizetype index = 0; index < merged.size(); ++index) {
        const MergedLog::Row row = merged.row(index);
        // A received row without its line end.
        const QString text = QString::fromUtf8(row.line.data.value_or(QByteArray()).chopped(1));
        rows << sessions.names.value(merged.sessions().at(row.session)) + u':' + text;
    }
    return rows;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tells when the program at the far end of a pseudo-terminal has read from
// it: the system reports each read of the port's device node as an access.
class PortReads {
public:
    explicit PortReads(const QString &path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        valid_ = fd_ >= 0 && ::inotify_add_watch(fd_, path.toLocal8Bit().constData(), IN_ACCESS) >= 0;
    }
    ~PortReads() { ::close(fd_); }
    PortReads(const PortReads &) = delete;
    PortReads &operator=(const PortReads &) = delete;

    bool isValid() const { return valid_; }
    // Forgets the reads seen so far.
    void forget()
    {
        char events[4096];
        while (::read(fd_, events, sizeof events) > 0) {
        }
    }
    // Waits for a read since the last forget(); false when none came in time.
    bool wait(int timeoutMs)
    {
        pollfd readable{fd_, POLLIN, 0};
        if (::poll(&readable, 1, timeoutMs) <= 0)
            return false;
        forget();
        return true;
    }

private:
    int fd_;
    bool valid_ = false;
};

// A session with line rows, open on `pty`'s port.
bool openOn(AppState &state, const PtyPair &pty)
{
    scanFinds(state);
    state.settings.channel = ChannelKind::serial;
    state.settings.receive.framing = Framing::lines;
    state.selectPort(pty.path());
    state.toggleConnection();
    return QTest::qWaitFor([&state] { return state.connected; }, 5000);
}

} // namespace

class TestMergedLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    // Two ports get lines in turn, half a millisecond apart, while the event
    // loop is held up for long spells: each session takes its lines late and
    // in batches, yet the merged log holds every line in the order written.
    // The writer waits until a line has been read before the gap that
    // precedes the next one: how long a loaded machine takes to deliver a
    // line to the reader and wake it is no part of what the program can know.
    void linesFromTwoPortsKeepTheOrderTheyWereWrittenIn()
    {
        constexpr int rounds = 1000;
        PtyPair portA;
        PtyPair portB;
        QVERIFY(portA.isValid() && portB.isValid());
        PortReads readsA(portA.path());
        PortReads readsB(portB.path());
        QVERIFY(readsA.isValid() && readsB.isValid());
        AppState a;
        AppState b;
        QVERIFY(openOn(a, portA));
        QVERIFY(openOn(b, portB));
        MergedLog merged([](const AppState &) { return QString(); });
        merged.setSessions({&a, &b});

        QList<QByteArray> written;
        for (int round = 0; round < rounds; ++round) {
            const QByteArray number = QByteArray::number(round).rightJustified(4, '0');
            written << "A" + number + "\n" << "B" + number + "\n";
        }
        std::atomic<int> unread = -1;
        std::thread writer([&] {
            for (int line = 0; line < written.size(); ++line) {
                const PtyPair &port = line % 2 == 0 ? portA : portB;
                PortReads &reads = line % 2 == 0 ? readsA : readsB;
                reads.forget();
                if (!port.send(written[line]) || !reads.wait(5000)) {
                    unread = line;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        // Held up 20 ms at a time, as a window busy painting would be; the
        // merged log catches up between spells, not once at the end.
        const QDeadlineTimer deadline(60000);
        while (a.rxFrames + b.rxFrames < written.size() && unread < 0 && !deadline.hasExpired()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            QTest::qWait(1);
            merged.size();
        }
        writer.join();
        QCOMPARE(unread, -1);
        QList<QByteArray> rows;
        for (qsizetype index = 0; index < merged.size(); ++index) {
            const LogLine &line = merged.row(index).line;
            if (line.dir == LogDir::rx)
                rows << line.data.value_or(QByteArray());
        }
        QCOMPARE(rows, written);
    }

    // Steps on sessions a, b and c, of which a and b are followed at first:
    // "a A1 10" (a gets line A1, read at 10 µs), "a max 2" (a keeps two
    // lines), "a clear" (the receive panel's clear), "a keepsLast" (a clears
    // on every line), "follow b a" (the list the merged log follows) and
    // "destroy a". After every step the merged log holds what the followed
    // sessions hold, in the order a merge from scratch gives; `expected` is
    // what it shows at the end.
    void followsTheSessionsStepByStep_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("appends interleaved") << QStringList{u"a A1 10"_qs, u"b B1 20"_qs, u"a A2 30"_qs, u"b B2 40"_qs}
                                             << QStringList{u"a:A1"_qs, u"b:B1"_qs, u"a:A2"_qs, u"b:B2"_qs};
        QTest::newRow("a late stamp goes back in line")
            << QStringList{u"a A1 10"_qs, u"a A2 30"_qs, u"b B1 40"_qs, u"b B0 20"_qs}
            << QStringList{u"a:A1"_qs, u"b:B0"_qs, u"a:A2"_qs, u"b:B1"_qs};
        QTest::newRow("equal stamps: the list's order, then the session's")
            << QStringList{u"b B1 10"_qs, u"a A1 10"_qs, u"a A2 10"_qs, u"follow b a"_qs}
            << QStringList{u"b:B1"_qs, u"a:A1"_qs, u"a:A2"_qs};
        QTest::newRow("trimming at max lines, behind an older row")
            << QStringList{u"a max 2"_qs, u"b B0 5"_qs, u"a A1 10"_qs, u"a A2 20"_qs, u"b B1 25"_qs, u"a A3 30"_qs}
            << QStringList{u"b:B0"_qs, u"a:A2"_qs, u"b:B1"_qs, u"a:A3"_qs};
        QTest::newRow("a clear in one session")
            << QStringList{u"a A1 10"_qs, u"b B1 20"_qs, u"a A2 30"_qs, u"a clear"_qs, u"a A3 40"_qs}
            << QStringList{u"b:B1"_qs, u"a:A3"_qs};
        QTest::newRow("clearing on every line")
            << QStringList{u"a A1 10"_qs, u"b B1 20"_qs, u"a keepsLast"_qs, u"a A2 30"_qs, u"a A3 40"_qs}
            << QStringList{u"b:B1"_qs, u"a:A3"_qs};
        QTest::newRow("a session leaves and comes back")
            << QStringList{u"a A1 10"_qs, u"b B1 20"_qs, u"follow a"_qs, u"b B2 30"_qs, u"a A2 40"_qs,
                           u"follow a b"_qs}
            << QStringList{u"a:A1"_qs, u"b:B1"_qs, u"b:B2"_qs, u"a:A2"_qs};
        QTest::newRow("a session joins") << QStringList{u"a A1 10"_qs, u"c C1 5"_qs, u"follow a b c"_qs, u"c C2 20"_qs}
                                         << QStringList{u"c:C1"_qs, u"a:A1"_qs, u"c:C2"_qs};
        QTest::newRow("a session destroyed")
            << QStringList{u"a A1 10"_qs, u"b B1 20"_qs, u"a A2 30"_qs, u"destroy a"_qs, u"b B2 40"_qs}
            << QStringList{u"b:B1"_qs, u"b:B2"_qs};
    }
    void followsTheSessionsStepByStep()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        NamedSessions sessions;
        for (const QString &name : {u"a"_qs, u"b"_qs, u"c"_qs})
            sessions.add(name);
        const qint64 start = Stamp::now();
        MergedLog merged(sessions.nameOf());
        QList<AppState *> followed{sessions[u"a"_qs], sessions[u"b"_qs]};
        merged.setSessions(followed);
        for (const QString &step : steps) {
            const QStringList words = step.split(u' ');
            AppState *session = sessions[words.at(0)];
            if (words.at(0) == u"follow") {
                followed.clear();
                for (const QString &name : words.mid(1))
                    followed << sessions[name];
                merged.setSessions(followed);
            } else if (words.at(0) == u"destroy") {
                AppState *gone = sessions[words.at(1)];
                sessions.byName.erase(words.at(1));
                std::replace(followed.begin(), followed.end(), gone, static_cast<AppState *>(nullptr));
            } else if (words.at(1) == u"max") {
                session->settings.app.maxLines = words.at(2).toInt();
            } else if (words.at(1) == u"clear") {
                session->clearLogs();
            } else if (words.at(1) == u"keepsLast") {
                session->settings.receive.clearOnReceive = true;
            } else {
                receive(*session, words.at(1), start + words.at(2).toLongLong() * 1000);
            }
            QCOMPARE(merged.sessions(), followed);
            QVERIFY2(linesOf(merged) == orderedFromScratch(followed), qPrintable(step));
        }
        QCOMPARE(shown(merged, sessions), expected);
    }

    // Thousands of rows in three sessions that trim at different lengths,
    // some read late, with a clear now and then, and the merged log read at
    // uneven intervals: it always holds exactly the sessions' rows, in order.
    void manyRowsStayInOrderThroughTrimsAndLateStamps()
    {
        NamedSessions sessions;
        QList<AppState *> followed;
        for (const auto &[name, maxLines] : {std::pair{u"a"_qs, 3000}, {u"b"_qs, 700}, {u"c"_qs, 5000}}) {
            AppState &session = sessions.add(name);
            session.settings.app.maxLines = maxLines;
            followed << &session;
        }
        MergedLog merged(sessions.nameOf());
        merged.setSessions(followed);
        QRandomGenerator random(20240611);
        const qint64 start = Stamp::now();
        for (int step = 0; step < 20000; ++step) {
            AppState &session = *followed.at(int(random.bounded(3)));
            if (random.bounded(3000) == 0) {
                session.clearLogs();
                continue;
            }
            // One line in twenty was read well before the lines just taken.
            const qint64 late = random.bounded(20) == 0 ? random.bounded(20000) : 0;
            receive(session, QString::number(step), start + qint64(step) * 10 - late);
            if (random.bounded(50) == 0)
                QVERIFY2(linesOf(merged) == orderedFromScratch(followed), qPrintable(QString::number(step)));
        }
        QVERIFY(linesOf(merged) == orderedFromScratch(followed));
        qsizetype held = 0;
        for (const AppState *session : followed)
            held += qsizetype(session->logs.size());
        QCOMPARE(merged.size(), held);
    }

    // What a view listens to: a change of a followed session, of the list,
    // or a followed session destroyed; never a session it does not follow.
    void tellsWhenItsRowsMayHaveChanged()
    {
        NamedSessions sessions;
        AppState &a = sessions.add(u"a"_qs);
        AppState &b = sessions.add(u"b"_qs);
        MergedLog merged(sessions.nameOf());
        QSignalSpy changed(&merged, &MergedLog::changed);
        merged.setSessions({&a});
        QCOMPARE(changed.size(), 1);
        receive(a, u"A1"_qs, Stamp::now());
        QCOMPARE(changed.size(), 2);
        receive(b, u"B1"_qs, Stamp::now());
        QCOMPARE(changed.size(), 2);
        merged.setSessions({&a, &b});
        QCOMPARE(changed.size(), 3);
        sessions.byName.erase(u"a"_qs);
        QCOMPARE(changed.size(), 4);
        QCOMPARE(shown(merged, sessions), QStringList{u"b:B1"_qs});
    }

    // The export writes the merged rows in order, each named by its session
    // and read with that session's view options, at the time of its stamp.
    void exportNamesEachRowsSession_data()
    {
        QTest::addColumn<LogExport::Format>("format");
        QTest::addColumn<QString>("timeFormat");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("text") << LogExport::Format::text << u"HH:mm:ss.zzz"_qs
                              << QStringList{u"%1 <温度计> RX  t=1\n"_qs, u"%2 <PLC, A> RX  42 31 0A\n"_qs,
                                             u"%3 <温度计> RX  t=2\n"_qs};
        QTest::newRow("csv") << LogExport::Format::csv << u"yyyy-MM-dd HH:mm:ss.zzz"_qs
                             << QStringList{u"\uFEFFtime,session,direction,source,hex,text,decoded,reply_ms\r\n"_qs,
                                            u"%1,温度计,RX,,74 3D 31 0A,t=1,,\r\n"_qs,
                                            u"%2,\"PLC, A\",RX,,42 31 0A,B1,,\r\n"_qs,
                                            u"%3,温度计,RX,,74 3D 32 0A,t=2,,\r\n"_qs};
    }
    void exportNamesEachRowsSession()
    {
        QFETCH(LogExport::Format, format);
        QFETCH(QString, timeFormat);
        QFETCH(QStringList, rows);
        NamedSessions sessions;
        AppState &meter = sessions.add(u"温度计"_qs);
        AppState &plc = sessions.add(u"PLC, A"_qs);
        plc.settings.receive.hexView = true;
        for (AppState *session : {&meter, &plc}) {
            session->settings.app.showSourcePrefix = false;
            // Far from any stamp's time: the export must not show it.
            session->clock = [] { return QDateTime(QDate(2001, 1, 1), QTime(0, 0)); };
        }
        const qint64 start = Stamp::now();
        const qint64 stamps[] = {start, start + 1'500'000, start + 3'000'000};
        receive(meter, u"t=1"_qs, stamps[0]);
        receive(meter, u"t=2"_qs, stamps[2]);
        receive(plc, u"B1"_qs, stamps[1]);
        MergedLog merged(sessions.nameOf());
        merged.setSessions({&meter, &plc});

        QTemporaryDir dir;
        const QString path = dir.filePath(u"merged.log"_qs);
        QCOMPARE(waitForError(LogExport::start(path, merged.snapshot(), format)), std::nullopt);
        QString expected = rows.join(QString());
        for (qint64 stamp : stamps)
            expected = expected.arg(Stamp::wallTime(stamp).toString(timeFormat));
        QCOMPARE(readAll(path), expected.toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestMergedLog)
#include "test_merged_log.moc"
