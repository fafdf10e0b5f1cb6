// quorvix --run NAME: a sequence from config.xml run on the channel the
// command line names, with no display, its steps and summary on standard
// output, and the exit status saying how it went.
#include "host/command_line.h"
#include "support/fake_device.h"
#include "support/scratch_home.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

namespace {

const QByteArray sequences = R"(<?xml version="1.0" encoding="UTF-8"?>
<quorvix>
  <app language="zh"/>
  <sequences>
    <sequence name="check">
      <step kind="send" text="AT\r\n"/>
      <step kind="expect" text="OK" match="contains" ms="5000"/>
      <step kind="setVar" variable="n" value="7"/>
      <step kind="send" text="ID=${n:02X}\r\n"/>
      <step kind="expect" text="ACK 07" match="contains" ms="5000"/>
    </sequence>
    <sequence name="silent">
      <step kind="send" text="MUTE\r\n"/>
      <step kind="expect" text="OK" ms="300"/>
    </sequence>
  </sequences>
</quorvix>
)";

// The built program with no display at all, its settings in `home`.
struct HeadlessProgram {
    QProcess process;

    HeadlessProgram(const QStringList &arguments, const QString &home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("QUORVIX_HOME"), home);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUORVIX_PROGRAM), arguments);
    }
    ~HeadlessProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Serves the event loop (and so the test's device) until the program ends.
    bool finish() { return QTest::qWaitFor([this] { return process.state() == QProcess::NotRunning; }, 30000); }
    QString output() { return QString::fromUtf8(process.readAllStandardOutput()); }
    QString errors() { return QString::fromUtf8(process.readAllStandardError()); }
};

// A loopback device for the program to talk to.
struct DeviceServer {
    QTcpServer server;
    DeviceServer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                new FakeDevice(socket);
        });
    }
    QString address() const { return QStringLiteral("--tcp=127.0.0.1:%1").arg(server.serverPort()); }
};

} // namespace

class TestHeadlessRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passingRunEndsWithZero()
    {
        ScratchHome home;
        home.writeConfig(sequences);
        DeviceServer device;
        HeadlessProgram program({device.address(), QStringLiteral("--run=check")}, home.path());
        QVERIFY(program.finish());
        const QString output = program.output();
        QCOMPARE(program.process.exitCode(), 0);
        QVERIFY2(output.contains(u"步骤 2 期望 通过"_qs), qPrintable(output));
        QVERIFY2(output.contains(u"步骤 4 发送 ID=07"_qs), qPrintable(output));
        QVERIFY2(output.contains(u"序列「check」结束：5 步，通过 2，失败 0"_qs), qPrintable(output));
        // config.xml is read, never rewritten.
        QCOMPARE(home.readConfig(), sequences);
    }

    // --log-file is the same option as in the window: the run's log lines,
    // what was sent and received among them, go to that file.
    void logFileHoldsTheRunsLog()
    {
        ScratchHome home;
        home.writeConfig(sequences);
        DeviceServer device;
        const QString logPath = home.path() + QStringLiteral("/run.log");
        HeadlessProgram program({device.address(), QStringLiteral("--run=check"), u"--log-file="_qs + logPath},
                                home.path());
        QVERIFY(program.finish());
        QCOMPARE(program.process.exitCode(), 0);
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(log.readAll());
        QVERIFY2(written.contains(u"ID=07"_qs), qPrintable(written));
        QVERIFY2(written.contains(u"ACK 07"_qs), qPrintable(written));
        QVERIFY2(written.contains(u"序列「check」结束"_qs), qPrintable(written));
    }

    void failedExpectEndsWithOne()
    {
        ScratchHome home;
        home.writeConfig(sequences);
        DeviceServer device;
        HeadlessProgram program({device.address(), QStringLiteral("--run=silent")}, home.path());
        QVERIFY(program.finish());
        const QString output = program.output();
        QCOMPARE(program.process.exitCode(), 1);
        QVERIFY2(output.contains(u"步骤 2 期望 失败：300 ms 内没有收到匹配「OK」的数据"_qs), qPrintable(output));
        QVERIFY2(output.contains(u"失败 1"_qs), qPrintable(output));
    }

    void unusableRunsEndWithTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const QString nobody = QStringLiteral("--tcp=127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        QTest::newRow("unknown sequence") << QStringList{nobody, u"--run=nope"_qs} << u"没有名为「nope」的序列"_qs;
        QTest::newRow("channel does not open") << QStringList{nobody, u"--run=check"_qs} << u"打开失败："_qs;
        QTest::newRow("no channel") << QStringList{u"--run=check"_qs} << u"--run needs a channel"_qs;
        QTest::newRow("no name") << QStringList{nobody, u"--run="_qs} << u"--run needs the name of a sequence"_qs;
    }
    void unusableRunsEndWithTwo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        ScratchHome home;
        home.writeConfig(sequences);
        HeadlessProgram program(arguments, home.path());
        QVERIFY(program.finish());
        QCOMPARE(program.process.exitCode(), 2);
        const QString errors = program.errors();
        QVERIFY2(errors.contains(message), qPrintable(errors));
    }
};

QTEST_MAIN(TestHeadlessRun)
#include "test_headless_run.moc"
