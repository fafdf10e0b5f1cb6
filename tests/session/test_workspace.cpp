#include "session/app_state.h"
#include "session/workspace.h"
#include "support/scratch_home.h"
#include "support/session_fixture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

// The sessions of one window: how they come and go, which is current, what
// they share and what each keeps to itself.
class TestWorkspace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addCopiesSettingsNotTheLog()
    {
        ScratchHome home;
        Workspace workspace;
        AppState &first = workspace.session(0);
        first.settings.channel = ChannelKind::tcpServer;
        first.settings.network.serverPort = 7001;
        first.addSys(QStringLiteral("only in the first"));

        QSignalSpy current(&workspace, &Workspace::currentChanged);
        AppState *second = workspace.add();
        QVERIFY(second && second != &first);
        QCOMPARE(workspace.count(), 2);
        QCOMPARE(workspace.current(), 1);
        QCOMPARE(current.count(), 1);
        QCOMPARE(second->settings, first.settings);
        QVERIFY(!hasSysLine(*second, QStringLiteral("only in the first")));
        QCOMPARE(workspace.name(1), QStringLiteral("TCP 服务器 :7001"));

        // Its own settings from then on.
        second->settings.network.serverPort = 7002;
        QCOMPARE(first.settings.network.serverPort, 7001);
    }

    void holdsAtMostEightAndKeepsOne()
    {
        ScratchHome home;
        Workspace workspace;
        while (workspace.count() < Workspace::maxSessions)
            QVERIFY(workspace.add());
        QVERIFY(!workspace.add());
        QCOMPARE(workspace.count(), Workspace::maxSessions);

        while (workspace.count() > 1)
            workspace.remove(0);
        workspace.remove(0);
        QCOMPARE(workspace.count(), 1);
    }

    void removingMovesTheCurrentSession_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<bool>("announced");
        QTest::newRow("before the current") << 2 << 0 << 1 << true;
        QTest::newRow("the current, not last") << 1 << 1 << 1 << true;
        QTest::newRow("the current, last") << 2 << 2 << 1 << true;
        QTest::newRow("after the current") << 0 << 2 << 0 << false;
    }

    void removingMovesTheCurrentSession()
    {
        QFETCH(int, current);
        QFETCH(int, removed);
        QFETCH(int, currentAfter);
        QFETCH(bool, announced);
        ScratchHome home;
        Workspace workspace;
        workspace.add();
        workspace.add();
        const AppState *stays = &workspace.session(current == removed ? (removed == 2 ? 1 : 2) : current);
        workspace.setCurrent(current);
        QSignalSpy changed(&workspace, &Workspace::currentChanged);
        QSignalSpy removing(&workspace, &Workspace::sessionRemoving);
        workspace.remove(removed);
        QCOMPARE(workspace.count(), 2);
        QCOMPARE(workspace.current(), currentAfter);
        QCOMPARE(&workspace.currentSession(), stays);
        QCOMPARE(changed.count(), announced ? 1 : 0);
        QCOMPARE(removing.count(), 1);
    }

    void stepsRoundTheEnds()
    {
        ScratchHome home;
        Workspace workspace;
        workspace.add();
        workspace.add();
        workspace.setCurrent(2);
        workspace.stepCurrent(1);
        QCOMPARE(workspace.current(), 0);
        workspace.stepCurrent(-1);
        QCOMPARE(workspace.current(), 2);
    }

    void namesComeFromTheChannelUntilGiven()
    {
        ScratchHome home;
        Workspace workspace;
        AppState &state = workspace.session(0);
        state.settings.channel = ChannelKind::serial;
        state.settings.serialChoice.selectedPort = QStringLiteral("/dev/ttyUSB0");
        state.settings.serial.baud = 115200;
        QCOMPARE(workspace.name(0), QStringLiteral("ttyUSB0 115200"));
        QSignalSpy renamed(&workspace, &Workspace::sessionsChanged);
        workspace.rename(0, QStringLiteral("  debug port "));
        QCOMPARE(workspace.name(0), QStringLiteral("debug port"));
        workspace.rename(0, QStringLiteral("   "));
        QCOMPARE(workspace.name(0), QStringLiteral("ttyUSB0 115200"));
        QCOMPARE(renamed.count(), 2);
    }

    // Theme, language and log length belong to the window: an edit in any
    // session reaches all, and only the first writes config.xml.
    void windowSettingsAreShared()
    {
        ScratchHome home;
        Workspace workspace;
        AppState &first = workspace.session(0);
        AppState &second = *workspace.add();
        QSignalSpy theme(&first, &AppState::themeRevisionChanged);
        const bool wasDark = first.settings.app.dark;
        second.setDark(!wasDark);
        second.settings.app.maxLines = 50000;
        second.touch();
        QCOMPARE(first.settings.app.dark, !wasDark);
        QCOMPARE(theme.count(), 1);
        QCOMPARE(first.settings.app.maxLines, 50000);
        QVERIFY(first.dirty);

        // Saving in any session writes the file once, through the first, and
        // leaves no session with unsaved changes.
        QVERIFY(second.dirty);
        second.saveConfig();
        QVERIFY(home.readConfig().contains("maxLines=\"50000\""));
        QVERIFY(!first.dirty);
        QVERIFY(!second.dirty);
    }

    // A bridge joins two different sessions once; it ends when either goes,
    // and the window lets it go.
    void bridgesJoinTwoSessionsOnce()
    {
        ScratchHome home;
        Workspace workspace;
        workspace.add();
        workspace.add();
        QVERIFY(!workspace.bridge(1, 1, SessionBridge::Direction::both));
        QVERIFY(!workspace.bridge(0, 3, SessionBridge::Direction::both));
        QPointer<SessionBridge> bridge = workspace.bridge(0, 2, SessionBridge::Direction::forward);
        QVERIFY(bridge);
        QVERIFY(!workspace.bridge(2, 0, SessionBridge::Direction::both));
        QCOMPARE(workspace.bridgeBetween(&workspace.session(2), &workspace.session(0)), bridge.data());
        QVERIFY(workspace.bridge(1, 2, SessionBridge::Direction::both));
        QCOMPARE(workspace.bridges().size(), 2);

        AppState &first = workspace.session(0);
        QSignalSpy changed(&workspace, &Workspace::bridgesChanged);
        workspace.remove(2);
        QCOMPARE(changed.count(), 2);
        QVERIFY(workspace.bridges().isEmpty());
        QTRY_VERIFY(bridge.isNull());
        QVERIFY(std::any_of(first.logs.begin(), first.logs.end(), [](const LogLine &line) {
            return line.text && line.text->contains(QStringLiteral("桥接"));
        }));
    }
};

QTEST_GUILESS_MAIN(TestWorkspace)
#include "test_workspace.moc"
