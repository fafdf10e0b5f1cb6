// The sessions of a window in config.xml: the first session saves every
// session it keeps with their names and bridges, a new window is built from
// them, and the file passes to the next session when the first one goes.
#include "config/config_file.h"
#include "session/app_state.h"
#include "session/workspace.h"
#include "support/scratch_home.h"
#include "support/session_fixture.h"
#include "support/stderr_capture.h"

#include <QDir>
#include <QTest>

namespace {

StoredWindow stored(const ScratchHome &home)
{
    StoredWindow window;
    ConfigStore::load(home.configPath(), window);
    return window;
}

QStringList storedNames(const ScratchHome &home)
{
    QStringList names;
    for (const StoredSession &session : stored(home).sessions)
        names.append(session.name);
    return names;
}

} // namespace

class TestWorkspaceConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTripsThroughANewWindow()
    {
        ScratchHome home;
        QList<Settings> settings;
        QStringList names;
        const QList<StoredBridge> bridges{{0, 1, BridgeDirection::both}, {2, 0, BridgeDirection::backward}};
        {
            Workspace workspace;
            AppState &first = workspace.session(0);
            useTcpClient(first, 7000);
            first.settings.app.maxLines = 50000;
            first.touch();
            AppState &second = *workspace.add();
            second.settings.channel = ChannelKind::udp;
            second.settings.network.udpLocalPort = QStringLiteral("7001");
            second.settings.send.sendText = QStringLiteral("温度?");
            second.touch();
            AppState &third = *workspace.add();
            third.settings.channel = ChannelKind::tcpServer;
            third.settings.network.serverPort = 7002;
            third.settings.receive.framing = Framing::lines;
            third.touch();
            workspace.rename(0, QStringLiteral("bench"));
            workspace.rename(2, QStringLiteral("listener 7002"));
            workspace.setBridges(bridges);
            first.saveConfig();
            QVERIFY(!first.dirty);
            for (int i = 0; i < workspace.count(); ++i) {
                settings.append(workspace.session(i).settingsToSave());
                names.append(workspace.name(i));
            }
        }
        QCOMPARE(names, (QStringList{QStringLiteral("bench"), QStringLiteral("UDP :7001"), QStringLiteral("listener 7002")}));

        Workspace again;
        QCOMPARE(again.count(), 3);
        for (int i = 0; i < again.count(); ++i) {
            QVERIFY2(again.session(i).settings == settings.at(i), qPrintable(QString::number(i)));
            QCOMPARE(again.name(i), names.at(i));
            QVERIFY(again.isKept(i));
        }
        QCOMPARE(again.session(1).settings.app.maxLines, 50000);
        QVERIFY(again.storedBridges() == bridges);
        // Read, not yet changed: nothing to save.
        QVERIFY(!again.session(0).dirty);
    }

    // A further session never writes the file; its edit reaches the file
    // through the first session's auto-save.
    void anEditInAFurtherSessionIsSaved()
    {
        ScratchHome home;
        Workspace workspace;
        AppState &first = workspace.session(0);
        workspace.add();
        AppState &second = *workspace.add();
        first.saveConfig();
        second.settings.send.sendText = QStringLiteral("edited in the third");
        second.touch();
        QVERIFY(!second.autoSaveTimer().isActive());
        QVERIFY(first.autoSaveTimer().isActive());
        QTRY_COMPARE_WITH_TIMEOUT(stored(home).sessions.value(2).settings.send.sendText,
                                  QStringLiteral("edited in the third"), 5000);
        QCOMPARE(stored(home).sessions.size(), 3);
    }

    // When the first session goes the next one saves the file, which then
    // holds the sessions left and the bridges between them.
    void theNextSessionTakesOverTheFile()
    {
        ScratchHome home;
        Workspace workspace;
        AppState *going = &workspace.session(0);
        AppState &next = *workspace.add();
        workspace.add();
        workspace.rename(1, QStringLiteral("B"));
        workspace.rename(2, QStringLiteral("C"));
        workspace.setBridges({{0, 1, BridgeDirection::both}, {1, 2, BridgeDirection::forward}});
        going->saveConfig();
        QCOMPARE(storedNames(home), (QStringList{QString(), QStringLiteral("B"), QStringLiteral("C")}));

        workspace.remove(0);
        QCOMPARE(&workspace.session(0), &next);
        QTRY_COMPARE_WITH_TIMEOUT(storedNames(home), (QStringList{QStringLiteral("B"), QStringLiteral("C")}), 5000);
        QVERIFY((stored(home).bridges == QList<StoredBridge>{{0, 1, BridgeDirection::forward}}));
        next.settings.send.sendText = QStringLiteral("saved by B");
        next.touch();
        QTRY_COMPARE_WITH_TIMEOUT(stored(home).sessions.first().settings.send.sendText, QStringLiteral("saved by B"), 5000);
    }

    // A file the first session could not read whole is kept aside before the
    // next session's first save replaces it, as it would have been before the
    // first session's.
    void aFileNotReadWholeIsStillKeptAside()
    {
        ScratchHome home;
        const QByteArray unread = "<?xml version=\"1.0\"?><quorvix><app autoSave=\"0\"/><tcp port=\"7\"><oops></tcp>"
                                  "<send hexSend=\"1\"/></quorvix>";
        home.writeConfig(unread);
        StderrCapture errors;
        Workspace workspace;
        QVERIFY(workspace.session(0).configLoadFault);
        AppState &next = *workspace.add();
        workspace.remove(0);
        next.saveConfig();
        QVERIFY(!next.dirty);
        const QStringList kept = QDir(home.path()).entryList({QStringLiteral("config.xml.bad-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile copy(QDir(home.path()).filePath(kept.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), unread);
        QVERIFY(hasErrLineStartingWith(next, QStringLiteral("配置文件读取失败（")));
    }

    // Sessions the command line asked for hold for the run: neither they nor
    // bridges to them are saved, until one comes to be the first.
    void sessionsOfThisRunAreNotKept()
    {
        ScratchHome home;
        Workspace workspace;
        workspace.add();
        AppState &forThisRun = *workspace.addForThisRun();
        QVERIFY(workspace.isKept(1) && !workspace.isKept(2));
        workspace.rename(1, QStringLiteral("kept"));
        workspace.rename(2, QStringLiteral("for this run"));
        workspace.setBridges({{0, 2, BridgeDirection::both}, {1, 0, BridgeDirection::backward}, {2, 1, BridgeDirection::forward}});
        workspace.session(0).saveConfig();
        QCOMPARE(storedNames(home), (QStringList{QString(), QStringLiteral("kept")}));
        QVERIFY((stored(home).bridges == QList<StoredBridge>{{1, 0, BridgeDirection::backward}}));

        workspace.remove(0);
        workspace.remove(0);
        QCOMPARE(&workspace.session(0), &forThisRun);
        QVERIFY(workspace.isKept(0));
        forThisRun.saveConfig();
        QCOMPARE(storedNames(home), QStringList{QStringLiteral("for this run")});
    }

    // A bridge goes with either of its sessions; one between sessions after
    // the one going moves with them.
    void bridgesFollowTheirSessions()
    {
        ScratchHome home;
        Workspace workspace;
        for (int i = 0; i < 3; ++i)
            workspace.add();
        workspace.setBridges({{0, 2, BridgeDirection::both},
                              {1, 2, BridgeDirection::forward},
                              {3, 0, BridgeDirection::backward},
                              {1, 3, BridgeDirection::both}});
        workspace.remove(1);
        QVERIFY(workspace.storedBridges()
                == (QList<StoredBridge>{{0, 1, BridgeDirection::both}, {2, 0, BridgeDirection::backward}}));
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceConfig)
#include "test_workspace_config.moc"
