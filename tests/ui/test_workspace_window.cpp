#include "session/app_state.h"
#include "session/workspace.h"
#include "support/scratch_home.h"
#include "support/session_fixture.h"
#include "ui/controls/icon_action.h"
#include "session/session_bridge.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/dialogs/bridge_dialog.h"
#include "ui/dialogs/close_session_dialog.h"
#include "ui/controls/chip_button.h"
#include "ui/home_page.h"
#include "ui/merged_window.h"
#include "ui/receive/merged_view.h"
#include "ui/session_strip.h"
#include "ui/session_tab.h"
#include "ui/theme/theme_controller.h"
#include "ui/top_bar.h"
#include "ui/window_channel.h"
#include "ui/workspace_window.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTest>

namespace {

struct WindowFixture {
    ScratchHome home;
    Workspace workspace;
    WindowChannel channel;
    WorkspaceWindow window{workspace, channel};

    WindowFixture()
    {
        window.resize(1440, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    SessionStrip *strip() const { return window.sessionStrip(); }
    QList<SessionTab *> tabs() const { return strip()->tabs(); }
    bool shows(const AppState &state) const { return &window.currentPage() == &pageOf(state); }
    HomePage &pageOf(const AppState &state) const { return window.page(workspace.indexOf(&state)); }
};

} // namespace

// The window's sessions as the user meets them: the page of the current one,
// the strip of them all, and the keys and marks that add, choose, name and end them.
class TestWorkspaceWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneSessionLooksAsAlways()
    {
        WindowFixture fixture;
        QVERIFY(!fixture.strip()->isVisible());
        QVERIFY(fixture.shows(fixture.workspace.session(0)));
        QVERIFY(fixture.window.currentPage().topBar()->newSessionAction()->isVisible());
    }

    void addingShowsTheStripAndTheNewPage()
    {
        WindowFixture fixture;
        fixture.window.currentPage().topBar()->newSessionAction()->click();
        QCOMPARE(fixture.workspace.count(), 2);
        QVERIFY(fixture.shows(fixture.workspace.session(1)));
        QTRY_VERIFY(fixture.strip()->isVisible());
        QCOMPARE(fixture.strip()->parentWidget(), &fixture.window.currentPage());
        QCOMPARE(fixture.tabs().size(), 2);
        QVERIFY(fixture.tabs()[1]->isCurrent());
        QVERIFY(!fixture.tabs()[0]->isCurrent());

        // A press on the other tab goes back to it, strip and all.
        QTest::mouseClick(fixture.tabs()[0], Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(fixture.workspace.current(), 0);
        QVERIFY(fixture.shows(fixture.workspace.session(0)));
        QCOMPARE(fixture.strip()->parentWidget(), &fixture.window.currentPage());
        QTRY_VERIFY(fixture.strip()->isVisible());
    }

    void keysAddAndMoveBetweenSessions()
    {
        WindowFixture fixture;
        QWidget *focus = &fixture.window.currentPage();
        QTest::keyClick(focus, Qt::Key_T, Qt::ControlModifier);
        QTest::keyClick(&fixture.window.currentPage(), Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(fixture.workspace.count(), 3);
        QCOMPARE(fixture.workspace.current(), 2);
        QTest::keyClick(&fixture.window.currentPage(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(fixture.workspace.current(), 0);
        QTest::keyClick(&fixture.window.currentPage(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(fixture.workspace.current(), 2);
        QVERIFY(fixture.shows(fixture.workspace.session(2)));

        // From inside the send editor too, which takes Tab for itself.
        auto *editor = fixture.window.currentPage().findChild<QPlainTextEdit *>(QStringLiteral("sendEditor"));
        QVERIFY(editor);
        fixture.window.activateWindow();
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(fixture.workspace.current(), 0);
        QVERIFY(editor->toPlainText().isEmpty());

        while (fixture.workspace.count() < Workspace::maxSessions)
            QTest::keyClick(&fixture.window.currentPage(), Qt::Key_T, Qt::ControlModifier);
        QTest::keyClick(&fixture.window.currentPage(), Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(fixture.workspace.count(), Workspace::maxSessions);
        QVERIFY(!fixture.strip()->addAction()->isEnabled());
    }

    void closingAnIdleSessionNeedsNoQuestion()
    {
        WindowFixture fixture;
        AppState *second = fixture.workspace.add();
        QPointer<HomePage> page = &fixture.pageOf(*second);
        SessionTab *tab = fixture.tabs()[1];
        const QPoint closeMark(tab->width() - 12, tab->height() / 2);
        QTest::mouseClick(tab, Qt::LeftButton, {}, closeMark);
        QCOMPARE(fixture.workspace.count(), 1);
        QVERIFY(page.isNull());
        QVERIFY(fixture.shows(fixture.workspace.session(0)));
        QVERIFY(!fixture.strip()->isVisible());
    }

    void closingAnOpenSessionAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("dismissed") << false;
    }

    void closingAnOpenSessionAsksFirst()
    {
        QFETCH(bool, confirm);
        WindowFixture fixture;
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        AppState *second = fixture.workspace.add();
        useTcpClient(*second, peer.serverPort());
        second->toggleConnection();
        QTRY_VERIFY(second->connected);
        QTRY_VERIFY(peer.hasPendingConnections());
        QTcpSocket *socket = peer.nextPendingConnection();

        fixture.workspace.setCurrent(0);
        fixture.window.requestClose(1);
        QCOMPARE(fixture.workspace.current(), 1);
        auto *dialog = fixture.window.findChild<CloseSessionDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(fixture.workspace.count(), 2);
        if (confirm) {
            dialog->findChild<QAbstractButton *>(QStringLiteral("closeSessionConfirm"))->click();
            QCOMPARE(fixture.workspace.count(), 1);
            QTRY_VERIFY(socket->state() == QAbstractSocket::UnconnectedState);
        } else {
            dialog->reject();
            QCOMPARE(fixture.workspace.count(), 2);
            QVERIFY(second->connected);
        }
    }

    void doubleClickRenames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("enter keeps") << QStringLiteral("debug port") << int(Qt::Key_Return) << QStringLiteral("debug port");
        QTest::newRow("escape drops") << QStringLiteral("debug port") << int(Qt::Key_Escape) << QStringLiteral("TCP 服务器 :7001");
        QTest::newRow("blank goes back") << QStringLiteral("   ") << int(Qt::Key_Return) << QStringLiteral("TCP 服务器 :7001");
    }

    void doubleClickRenames()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, name);
        WindowFixture fixture;
        fixture.workspace.session(0).settings.channel = ChannelKind::tcpServer;
        fixture.workspace.session(0).settings.network.serverPort = 7001;
        fixture.workspace.add();
        QTest::mouseDClick(fixture.tabs()[0], Qt::LeftButton, {}, QPoint(30, 10));
        QLineEdit *editor = fixture.strip()->nameEditor();
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, static_cast<Qt::Key>(key));
        QCOMPARE(fixture.workspace.name(0), name);
        QCOMPARE(fixture.tabs()[0]->name(), name);
        QVERIFY(!fixture.strip()->nameEditor());
    }

    // The theme is the window's: switched in a further session, the whole
    // window follows, and the pages share one theme.
    void themeFollowsAnySession()
    {
        WindowFixture fixture;
        AppState &second = *fixture.workspace.add();
        const ThemeController *theme = ThemeController::of(&fixture.window.currentPage());
        QVERIFY(theme);
        QCOMPARE(ThemeController::of(&fixture.window.page(0)), theme);
        const bool wasDark = theme->dark();
        second.setDark(!wasDark);
        QCOMPARE(theme->dark(), !wasDark);
        fixture.workspace.remove(0);
        second.setDark(wasDark);
        QCOMPARE(theme->dark(), wasDark);
    }

    void tabShowsStateAndRate()
    {
        WindowFixture fixture;
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        AppState &second = *fixture.workspace.add();
        SessionTab *tab = fixture.tabs()[1];
        QVERIFY(tab->rateShown().isEmpty());
        useTcpClient(second, peer.serverPort());
        second.toggleConnection();
        QTRY_VERIFY(second.connected);
        QTRY_COMPARE(tab->rateShown(), QStringLiteral("0.0 KB/s"));
        QCOMPARE(tab->name(), QStringLiteral("127.0.0.1:%1").arg(peer.serverPort()));
    }

    // The bridge dialog starts a bridge between the two sessions chosen,
    // shows each way's counters and stops it again; the sessions stay.
    void bridgeDialogStartsAndStops()
    {
        WindowFixture fixture;
        fixture.workspace.add();
        fixture.workspace.add();
        fixture.strip()->bridgeAction()->click();
        auto *dialog = fixture.window.findChild<BridgeDialog *>();
        QVERIFY(dialog);
        auto *left = dialog->findChild<MiniDropdown *>(QStringLiteral("bridgeLeft"));
        auto *right = dialog->findChild<MiniDropdown *>(QStringLiteral("bridgeRight"));
        auto *direction = dialog->findChild<MiniDropdown *>(QStringLiteral("bridgeDirection"));
        QCOMPARE(left->count(), 3);
        left->setCurrentIndex(2);
        right->setCurrentIndex(2);
        auto *start = dialog->findChild<QAbstractButton *>(QStringLiteral("bridgeStart"));
        start->click();
        QVERIFY(fixture.workspace.bridges().isEmpty());

        right->setCurrentIndex(0);
        direction->setCurrentIndex(1);
        start->click();
        QCOMPARE(fixture.workspace.bridges().size(), 1);
        SessionBridge *bridge = fixture.workspace.bridges().first();
        QCOMPARE(bridge->left(), &fixture.workspace.session(2));
        QCOMPARE(bridge->direction(), SessionBridge::Direction::forward);
        auto *forward = dialog->findChild<QLabel *>(QStringLiteral("bridgeForward"));
        QVERIFY(forward && forward->text().startsWith(fixture.workspace.name(2) + QStringLiteral(" → ")));
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("bridgeBackward"))->isHidden());

        dialog->findChild<QAbstractButton *>(QStringLiteral("bridgeStop"))->click();
        QVERIFY(fixture.workspace.bridges().isEmpty());
        QCOMPARE(fixture.workspace.count(), 3);
        QTRY_VERIFY(!dialog->findChild<QAbstractButton *>(QStringLiteral("bridgeStop")));
    }

    // The merged view shows the rows of the sessions picked in the order they
    // came, each under its session's name, and exports them as one file.
    void mergedViewInterleavesAndExports()
    {
        WindowFixture fixture;
        AppState &first = fixture.workspace.session(0);
        AppState &second = *fixture.workspace.add();
        fixture.workspace.rename(0, QStringLiteral("左"));
        fixture.workspace.rename(1, QStringLiteral("右"));
        for (AppState *state : {&first, &second}) {
            state->logs.clear();
            state->settings.receive.showTimestamp = false;
        }
        for (int i = 0; i < 3; ++i) {
            first.addRx(QByteArray("L") + QByteArray::number(i), std::nullopt);
            second.addRx(QByteArray("R") + QByteArray::number(i), std::nullopt);
        }
        fixture.strip()->mergedAction()->click();
        MergedWindow *merged = fixture.window.mergedWindow();
        QVERIFY(merged);
        QVERIFY(QTest::qWaitForWindowExposed(merged));
        QTRY_COMPARE(merged->view()->paintedTexts().size(), 6);
        QStringList order;
        for (const QString &text : merged->view()->paintedTexts())
            order << text.section(u'|', 0, 0) + text.right(2);
        QCOMPARE(order, QStringList({QStringLiteral("左L0"), QStringLiteral("右R0"), QStringLiteral("左L1"),
                                     QStringLiteral("右R1"), QStringLiteral("左L2"), QStringLiteral("右R2")}));

        // Leaving a session out leaves its rows out.
        merged->sessionChips().at(1)->click();
        merged->view()->repaint();
        QCOMPARE(merged->view()->paintedTexts().size(), 3);
        merged->sessionChips().at(1)->click();

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("merged.csv"));
        QSignalSpy ended(merged, &MergedWindow::exportEnded);
        merged->exportTo(path);
        QTRY_COMPARE(ended.count(), 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        QVERIFY(written.indexOf(QStringLiteral("左")) < written.indexOf(QStringLiteral("右")));
        QCOMPARE(written.count(QStringLiteral("\n")), 7);
    }
};

QTEST_MAIN(TestWorkspaceWindow)
#include "test_workspace_window.moc"
