// Sequences run against a loopback peer playing a device: sends through the
// send rules, pauses, expects with time-outs and failure actions, repeats,
// counters, notes, the summary, pacing against a peer that stops reading, and
// a stop that leaves nothing running.
#include "session/app_state.h"
#include "session/sequence_runner.h"
#include "session/sequence_text.h"
#include "support/fake_device.h"
#include "support/loopback_session.h"

#include <QSignalSpy>
#include <QTest>

namespace {

SequenceStep sendStep(const QString &text)
{
    return {StepKind::send, text};
}

SequenceStep expectStep(const QString &text, MatchMode match, int ms, FailAction onFail = FailAction::stop,
                        int target = 0)
{
    return {StepKind::expect, text, false, match, ms, onFail, target};
}

SequenceStep counterStep(StepKind kind, const QString &name, int value)
{
    SequenceStep step{kind};
    step.variable = name;
    step.value = value;
    return step;
}

SequenceStep repeatStep(int target, int times)
{
    SequenceStep step{StepKind::repeat};
    step.target = target;
    step.times = times;
    return step;
}

SequenceStep waitStep(int ms)
{
    SequenceStep step{StepKind::wait};
    step.ms = ms;
    return step;
}

SequenceStep noteStep(const QString &text)
{
    return {StepKind::note, text};
}

// A session open to a fake device, with the runner's output collected.
struct Bench {
    LoopbackSession link;
    FakeDevice *device = nullptr;
    SequenceRunner &runner = link.state.sequenceRunner();
    QStringList outcomes;
    std::optional<bool> passed;
    QString summary;

    // Without a device the peer's bytes are left for the test to collect.
    bool open(bool withDevice = true)
    {
        if (!link.open())
            return false;
        if (withDevice)
            device = new FakeDevice(link.peer);
        QObject::connect(&runner, &SequenceRunner::stepFinished, &runner,
                         [this](const QString &outcome) { outcomes << outcome; });
        QObject::connect(&runner, &SequenceRunner::finished, &runner, [this](bool allPassed, const QString &text) {
            passed = allPassed;
            summary = text;
        });
        return true;
    }
    bool run(const QList<SequenceStep> &steps, int timeoutMs = 20000)
    {
        if (!runner.start({QStringLiteral("测试"), steps}))
            return false;
        return QTest::qWaitFor([this] { return passed.has_value(); }, timeoutMs);
    }
};

} // namespace

class TestSequenceRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void waitsExpectsAndTimeOuts()
    {
        Bench b;
        QVERIFY(b.open());
        QVERIFY(b.run({sendStep(u"AT\\r\\n"_qs), expectStep(u"OK"_qs, MatchMode::contains, 5000),
                       sendStep(u"MUTE\\r\\n"_qs), expectStep(u"OK"_qs, MatchMode::contains, 300, FailAction::next),
                       waitStep(50), sendStep(u"SLOW\\r\\n"_qs), expectStep(u"OK\r\n"_qs, MatchMode::equals, 5000)}));
        QCOMPARE(b.device->lines, (QStringList{u"AT"_qs, u"MUTE"_qs, u"SLOW"_qs}));
        QCOMPARE(b.runner.passes(), 2);
        QCOMPARE(b.runner.failures(), 1);
        QCOMPARE(b.passed, false);
        QCOMPARE(b.outcomes.size(), 7);
        QVERIFY2(b.outcomes.at(3).startsWith(u"步骤 4 期望 失败：300 ms 内没有收到"_qs), qPrintable(b.outcomes.at(3)));
        QVERIFY2(b.summary.startsWith(u"序列「测试」结束：7 步，通过 2，失败 1，用时 "_qs), qPrintable(b.summary));
        QVERIFY(hasSysLine(b.link.state, b.summary));
    }

    void everyExpectPassing()
    {
        Bench b;
        QVERIFY(b.open());
        QVERIFY(b.run({sendStep(u"AT\\r\\n"_qs), expectStep(u"^O(K)\\r\\n$"_qs, MatchMode::regex, 5000)}));
        QCOMPARE(b.passed, true);
        QCOMPARE(b.runner.failures(), 0);
    }

    void failedExpectStopsOrJumps()
    {
        Bench b;
        QVERIFY(b.open());
        QVERIFY(b.run({sendStep(u"MUTE\\r\\n"_qs), expectStep(u"OK"_qs, MatchMode::contains, 200, FailAction::jump, 3),
                       sendStep(u"NOT REACHED\\r\\n"_qs), noteStep(u"设备无应答"_qs),
                       expectStep(u"OK"_qs, MatchMode::contains, 200), sendStep(u"AFTER STOP\\r\\n"_qs)}));
        QVERIFY(hasSysLine(b.link.state, u"设备无应答"_qs));
        QTest::qWait(100);
        QCOMPARE(b.device->lines, QStringList{u"MUTE"_qs});
        QCOMPARE(b.runner.failures(), 2);
        QCOMPARE(b.passed, false);
    }

    void repeatsAHundredTimesWithAHexCounter()
    {
        Bench b;
        QVERIFY(b.open());
        QVERIFY(b.run({counterStep(StepKind::setVar, u"n"_qs, 250), sendStep(u"ID=${n:04X}\\r\\n"_qs),
                       expectStep(u"ACK ${n:04X}\r\n"_qs, MatchMode::equals, 5000), counterStep(StepKind::addVar, u"n"_qs, 1),
                       repeatStep(1, 100)},
                      60000));
        QCOMPARE(b.passed, true);
        QCOMPARE(b.runner.passes(), 100);
        QCOMPARE(b.device->lines.size(), 100);
        QCOMPARE(b.device->lines.first(), u"ID=00FA"_qs);
        QCOMPARE(b.device->lines.last(), u"ID=015D"_qs);
    }

    void sendStepsFollowTheSendRules()
    {
        Bench b;
        QVERIFY(b.open(false));
        b.link.collect();
        b.link.state.settings.send.lineEnding = LineEnding::crlf;
        b.link.state.settings.send.txCrc = CrcMode::sum8;
        SequenceStep hex = sendStep(u"01 02"_qs);
        hex.hex = true;
        QVERIFY(b.run({sendStep(u"A\\r"_qs), hex}));
        // "A" CR, the line ending, then the sum of all of them; the hex step adds no line ending.
        QCOMPARE(b.link.receive(8), QByteArray::fromHex("410D0D0A65" "010203"));
    }

    void missingCounterFailsItsStepAndSendsNothing()
    {
        Bench b;
        QVERIFY(b.open(false));
        b.link.collect();
        QVERIFY(b.run({sendStep(u"X=${nope}\\r\\n"_qs), sendStep(u"AT\\r\\n"_qs)}));
        QCOMPARE(b.passed, false);
        QVERIFY2(b.outcomes.first().contains(u"${nope}"_qs), qPrintable(b.outcomes.first()));
        QVERIFY(hasSysLine(b.link.state, b.outcomes.first()));
        QCOMPARE(b.link.settle(), QByteArray());
    }

    void stoppingMidStepLeavesNothingRunning()
    {
        Bench b;
        QVERIFY(b.open());
        QVERIFY(b.runner.start({u"长"_qs, {sendStep(u"MUTE\\r\\n"_qs),
                                           expectStep(u"OK"_qs, MatchMode::contains, 200, FailAction::next),
                                           sendStep(u"AFTER\\r\\n"_qs)}}));
        QTRY_COMPARE(b.device->lines, QStringList{u"MUTE"_qs});
        b.runner.stop();
        QVERIFY(!b.runner.running());
        QCOMPARE(b.passed, false);
        QVERIFY2(b.summary.startsWith(u"序列「长」已停止："_qs), qPrintable(b.summary));
        QTest::qWait(600);
        QCOMPARE(b.device->lines, QStringList{u"MUTE"_qs});
        QCOMPARE(b.runner.failures(), 0);
    }

    void aPeerThatStopsReadingPacesTheRun()
    {
        Bench b;
        QVERIFY(b.open());
        b.link.stall();
        // Repeated until stopped: without pacing the writes would pile up
        // until the link refused them and the run failed.
        QVERIFY(b.runner.start({u"洪水"_qs, {sendStep(QString(64 * 1024, u'x')), repeatStep(0, 0)}}));
        qint64 before = -1;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const qint64 now = b.link.state.txFrames;
                QTest::qWait(300);
                const bool steady = now == b.link.state.txFrames && now == before;
                before = now;
                return steady;
            },
            30000));
        QVERIFY(b.runner.running());
        QCOMPARE(b.runner.failures(), 0);
        b.runner.stop();
        QVERIFY(!b.runner.running());
    }

    void aRunAlreadyUnderWayIsNotRestarted()
    {
        Bench b;
        QVERIFY(b.open());
        QVERIFY(b.runner.start({u"一"_qs, {waitStep(5000)}}));
        QVERIFY(!b.runner.start({u"二"_qs, {sendStep(u"AT\\r\\n"_qs)}}));
        QCOMPARE(b.runner.name(), u"一"_qs);
        b.runner.stop();
        QVERIFY(!b.runner.start({u"空"_qs, {}}));
    }

    void countersInTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        QTest::addColumn<QString>("missing");
        QTest::newRow("decimal") << u"n=${n}"_qs << u"n=42"_qs << QString();
        QTest::newRow("hex padded") << u"${n:04X}"_qs << u"002A"_qs << QString();
        QTest::newRow("hex lower") << u"${n:x}"_qs << u"2a"_qs << QString();
        QTest::newRow("decimal padded") << u"${n:05d}"_qs << u"00042"_qs << QString();
        QTest::newRow("negative padded") << u"${m:04d}"_qs << u"-007"_qs << QString();
        QTest::newRow("two") << u"${n}${m}"_qs << u"42-7"_qs << QString();
        QTest::newRow("not a reference") << u"$n {n} ${n"_qs << u"$n {n} ${n"_qs << QString();
        QTest::newRow("missing") << u"a ${n} ${zz}"_qs << QString() << u"zz"_qs;
    }
    void countersInTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        QFETCH(QString, missing);
        const SequenceText::Expanded result = SequenceText::expand(text, {{u"n"_qs, 42}, {u"m"_qs, -7}});
        QCOMPARE(result.missing, missing);
        if (missing.isEmpty())
            QCOMPARE(result.text, expanded);
    }
};

QTEST_MAIN(TestSequenceRunner)
#include "test_sequence_runner.moc"
