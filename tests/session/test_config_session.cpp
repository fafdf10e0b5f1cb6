#include "config/config_file.h"
#include "session/app_state.h"
#include "support/config_fixture.h"
#include "support/scratch_home.h"
#include "support/session_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

class TestConfigSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsTheFileAtStart()
    {
        ScratchHome home;
        home.writeConfig("<quorvix><app maxLines=\"50000\"/><session channel=\"udp\"/></quorvix>");
        AppState state;
        QCOMPARE(state.configPath, home.configPath());
        QCOMPARE(state.settings.app.maxLines, 50000);
        QCOMPARE(state.settings.channel, ChannelKind::udp);
        QVERIFY(!state.dirty);
        QVERIFY(!state.autoSaveTimer().isActive());
        QCOMPARE(sysTexts(state),
                 QStringList{QStringLiteral("就绪 · 选择端口后点击「打开端口」，或切到 BLE / 网络通道")});
    }

    void touchesInABurstSaveOnce()
    {
        ScratchHome home;
        AppState state;
        int saves = 0;
        connect(&state, &AppState::changed, this, [&] { saves += state.dirty ? 0 : 1; });

        QElapsedTimer sinceFirstTouch;
        sinceFirstTouch.start();
        state.touch();
        state.touch();
        QVERIFY(state.dirty);
        QTRY_VERIFY_WITH_TIMEOUT(!state.dirty, 10000);
        QCOMPARE_GE(sinceFirstTouch.elapsed(), 800);
        QTest::qWait(1500);
        QCOMPARE(saves, 1);
        QVERIFY(state.lastSaved);
        QVERIFY(home.readConfig().startsWith("<?xml"));
    }

    // A change every 50 ms (a fast timed send touches on every send) must not
    // put the save off: it comes about a second after the first change.
    void aSteadyStreamOfChangesIsStillSaved()
    {
        ScratchHome home;
        AppState state;
        QTimer changes;
        connect(&changes, &QTimer::timeout, &state, &AppState::touch);
        changes.start(50);
        state.touch();
        QTRY_VERIFY_WITH_TIMEOUT(state.lastSaved.has_value(), 10000);
        QVERIFY(home.readConfig().startsWith("<?xml"));
    }

    void withoutAutoSaveNothingIsSavedUntilAsked()
    {
        ScratchHome home;
        AppState state;
        state.settings.app.autoSave = false;
        state.clock = fixedSaveTime;
        state.touch();
        QTest::qWait(1500);
        QVERIFY(state.dirty);
        QVERIFY(!QFile::exists(home.configPath()));

        QSignalSpy changes(&state, &AppState::changed);
        state.saveConfig();
        QVERIFY(!state.dirty);
        QCOMPARE(state.lastSaved, QStringLiteral("09:30:15"));
        QCOMPARE(changes.size(), 1);
        QVERIFY(QFile::exists(home.configPath()));
    }

    void storedLogLimitIsAtLeastTheSmallestOffered_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("loaded");
        QTest::newRow("0") << QByteArray("0") << Settings::App::minMaxLines;
        QTest::newRow("negative") << QByteArray("-3") << Settings::App::minMaxLines;
        QTest::newRow("just below") << QByteArray("4999") << Settings::App::minMaxLines;
        QTest::newRow("smallest") << QByteArray("5000") << 5000;
        QTest::newRow("between steps") << QByteArray("12345") << 12345;
    }
    void storedLogLimitIsAtLeastTheSmallestOffered()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, loaded);
        ScratchHome home;
        home.writeConfig("<quorvix><app maxLines=\"" + stored + "\"/></quorvix>");
        AppState state;
        QCOMPARE(state.settings.app.maxLines, loaded);
        // The log still holds the start line and takes new ones.
        state.addSys(QStringLiteral("after"));
        QCOMPARE(sysTexts(state).last(), QStringLiteral("after"));
    }

    void setDarkCountsRevisionsOnlyForChanges()
    {
        ScratchHome home;
        AppState state;
        QSignalSpy revisions(&state, &AppState::themeRevisionChanged);
        state.setDark(true);
        QCOMPARE(state.themeRevision, 0);
        QVERIFY(!state.dirty);
        QVERIFY(revisions.isEmpty());

        state.setDark(false);
        state.setDark(true);
        QCOMPARE(state.themeRevision, 2);
        QCOMPARE(revisions.size(), 2);
        QCOMPARE(revisions.at(1).at(0).toInt(), 2);
        QVERIFY(state.dirty);
        QVERIFY(state.autoSaveTimer().isActive());
    }

    void resetReturnsToStartValuesNotToTheFile()
    {
        ScratchHome home;
        home.writeConfig("<quorvix><app maxLines=\"32100\"/></quorvix>");
        AppState state;
        QCOMPARE(state.settings.app.maxLines, 32100);
        customiseEverySetting(state);
        // Stay on the start channel: leaving a channel disconnects the BLE
        // device, which is not what this test is about.
        state.settings.channel = ChannelKind::serial;
        state.settings.send.timedSend = false;
        state.toggleTimedSend();
        QVERIFY(state.timedSendTimer().isActive());
        const auto device = state.selectedDevice;
        const auto tx = state.txChar;
        state.addRx("abc", std::nullopt);
        QSignalSpy revisions(&state, &AppState::themeRevisionChanged);

        state.resetConfig();

        QCOMPARE(revisions.size(), 1);
        QVERIFY(state.settings.app.dark);
        QCOMPARE(sysTexts(state), QStringList{QStringLiteral("配置已恢复默认")});
        QCOMPARE(state.logs.size(), std::size_t(1));
        QVERIFY(state.dirty);
        QVERIFY(state.autoSaveTimer().isActive());
        QVERIFY(!state.timedSendTimer().isActive());
        // The BLE choices stay; everything else matches a session that never read a file.
        QCOMPARE(state.selectedDevice, device);
        QCOMPARE(state.txChar, tx);
        state.selectedDevice.reset();
        state.txChar.reset();
        state.rxChar.reset();
        QFile::remove(home.configPath());
        AppState pristine;
        pristine.clock = fixedSaveTime;
        QCOMPARE(savedXml(state), savedXml(pristine));
    }

    void aFileThatFailedToLoadIsKeptBeforeTheFirstSave_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // The user's quick commands come after the fault, so the reader never sees them.
        QTest::newRow("& in a value") << QByteArray("<quorvix><app maxLines=\"7000\"/><send sendText=\"a & b\"/>"
                                                    "<quickCommands><cmd name=\"mine\" data=\"X\"/></quickCommands>"
                                                    "</quorvix>")
                                      << QStringLiteral("line 1, column 51");
        QTest::newRow("cut short") << QByteArray("<quorvix><app maxLines=\"7000\"/><quickCommands><cmd name=\"mi")
                                   << QStringLiteral("line 1");
    }

    void aFileThatFailedToLoadIsKeptBeforeTheFirstSave()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        ScratchHome home;
        home.writeConfig(content);
        AppState state;
        state.clock = fixedSaveTime;
        QCOMPARE(state.settings.app.maxLines, 7000);
        QCOMPARE(state.settings.quickCommands, Settings::defaultQuickCommands());
        QVERIFY(state.configLoadFault);
        QVERIFY(errTexts(state).size() == 1 && errTexts(state).first().contains(reason));

        state.touch();
        state.saveConfig();
        const QString kept = home.configPath() + QStringLiteral(".bad-20240501-093015");
        QFile copy(kept);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), content);
        const QString keptLine = errTexts(state).last();
        QVERIFY2(keptLine.contains(kept) && keptLine.contains(reason),
                 qPrintable(keptLine));
        QVERIFY(!state.dirty);
        QVERIFY(home.readConfig().contains("maxLines=\"7000\""));

        // Kept once: later saves go over the new file as usual.
        state.touch();
        state.saveConfig();
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("config.xml.bad-*")}), QStringList{kept.section(u'/', -1)});
        QCOMPARE(errTexts(state).size(), 2);
    }

    void aFileThatLoadedIsSavedOverWithoutACopy()
    {
        ScratchHome home;
        home.writeConfig("<quorvix><app maxLines=\"7000\"/></quorvix>");
        AppState state;
        QVERIFY(!state.configLoadFault);
        state.touch();
        state.saveConfig();
        QVERIFY(!state.dirty);
        QVERIFY(errTexts(state).isEmpty());
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("config.xml.bad-*")}), QStringList());
    }

    void resetClosesTheLinkWhenTheChannelChanges()
    {
        ScratchHome home;
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        AppState state;
        useTcpClient(state, server.serverPort());
        state.toggleConnection();
        QTRY_VERIFY(state.connected);

        state.resetConfig();
        QCOMPARE(state.settings.channel, ChannelKind::serial);
        QVERIFY(!state.connected);
        QCOMPARE(state.status, QStringLiteral("未连接"));
        QTRY_VERIFY(!state.link());
        QVERIFY(!state.statsTimer().isActive());
        QCOMPARE(sysTexts(state), QStringList{QStringLiteral("配置已恢复默认")});
    }
};

QTEST_GUILESS_MAIN(TestConfigSession)
#include "test_config_session.moc"
