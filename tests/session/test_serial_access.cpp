#include "session/app_state.h"
#include "support/pty_pair.h"
#include "support/session_fixture.h"

#include <QFileInfo>
#include <QTest>

// Runs under the preloaded pseudo-terminal shim, which refuses to open the
// path named by QUORVIX_SHIM_DENY as a system without access rights would.
class TestSerialAccess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void deniedPortTellsHowToGetAccess()
    {
        PtyPair pty;
        qputenv("QUORVIX_SHIM_DENY", pty.path().toLocal8Bit());
        AppState state;
        state.settings.channel = ChannelKind::serial;
        scanFinds(state);
        state.selectPort(pty.path());
        state.toggleConnection();
        QTRY_COMPARE(state.status, QStringLiteral("未连接"));
        const QStringList lines = sysTexts(state);
        const qsizetype failure = lines.indexOf(QStringLiteral("打开失败：") + qt_error_string(EACCES));
        QVERIFY2(failure >= 0, qPrintable(lines.join(u'\n')));
        QVERIFY(failure + 1 < lines.size());
        const QString hint = lines.at(failure + 1);
        const QString group = QFileInfo(pty.path()).group();
        QVERIFY2(hint.contains(pty.path()) && hint.contains(group + QStringLiteral(" 组"))
                     && hint.contains(QStringLiteral("usermod -aG ") + group) && hint.contains(QStringLiteral("重新登录")),
                 qPrintable(hint));
        qunsetenv("QUORVIX_SHIM_DENY");
    }
};

QTEST_GUILESS_MAIN(TestSerialAccess)
#include "test_serial_access.moc"
