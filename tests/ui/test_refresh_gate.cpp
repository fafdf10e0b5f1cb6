// How session changes turn into view refreshes: one per frame, fewer in a flood.
#include "session/app_state.h"
#include "ui/refresh_gate.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// A gate over a session that counts its refreshes and when they ran.
struct Gated {
    AppState state;
    QObject owner;
    QList<qint64> at; // milliseconds since the start of the test
    QElapsedTimer clock;
    RefreshGate *gate;

    Gated() : gate(new RefreshGate(state, &owner, [this] { at << clock.elapsed(); })) { clock.start(); }
    void changes(int count)
    {
        for (int i = 0; i < count; ++i)
            state.notifyListeners();
    }
};

} // namespace

class TestRefreshGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBurstOfChangesIsOneRefresh()
    {
        Gated g;
        g.changes(1000);
        QVERIFY(g.gate->pending());
        QTRY_COMPARE(g.at.size(), 1);
        QVERIFY(!g.gate->pending());
        QTest::qWait(2 * RefreshGate::floodFrameMs);
        QCOMPARE(g.at.size(), 1); // nothing changed since
    }

    void aFloodIsRefreshedLessOften()
    {
        Gated g;
        // Changes keep coming: every refresh takes in many of them.
        QTimer source;
        QObject::connect(&source, &QTimer::timeout, &g.owner, [&g] { g.changes(10); });
        source.start(2);
        QTRY_VERIFY_WITH_TIMEOUT(g.at.size() >= 4, 5000);
        source.stop();
        // After the first refresh saw the flood, the next ones keep the flood's pace
        // (timers may fire a little early, never much).
        for (int i = 2; i < g.at.size(); ++i)
            QVERIFY2(g.at[i] - g.at[i - 1] >= RefreshGate::floodFrameMs * 9 / 10,
                     qPrintable(QString::number(g.at[i] - g.at[i - 1])));
    }

    void noRefreshAfterTheOwnerIsGone()
    {
        auto g = std::make_unique<Gated>();
        int refreshes = 0;
        {
            QObject owner;
            new RefreshGate(g->state, &owner, [&refreshes] { ++refreshes; });
            g->changes(1);
        }
        g->changes(1);
        QTRY_COMPARE(g->at.size(), 1);
        QCOMPARE(refreshes, 0);
    }
};

QTEST_MAIN(TestRefreshGate)
#include "test_refresh_gate.moc"
