// The sessions of one window and the bridges between them in config.xml:
// they read back as they were written, a reader of one session passes them
// by, and a further session or bridge spoilt by a hand edit is left out with
// a line saying why, never costing the first session anything.
#include "config/config_file.h"
#include "model/frame_definition.h"
#include "support/config_fixture.h"
#include "support/stderr_capture.h"

#include <QFile>
#include <QTest>

namespace {

// An unreadable file comes back as an empty array. The tests that use three_sessions.xml check for
// that first, so a missing fixture fails there and not in a later comparison.
QByteArray fixture(const char *name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("fixtures/") + QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Drops the load result, so a fault or refusal goes unseen here. Tests that care about those call
// loadText themselves.
Settings readSettings(const QByteArray &document)
{
    Settings settings;
    ConfigStore::loadText(QString::fromUtf8(document), settings);
    return settings;
}

// The first session with every setting away from its start value, a UDP
// session and an unnamed TCP server, two bridges between them.
StoredWindow threeSessions()
{
    // The first session comes from its own fixture through the single-session reader, while the
    // other two are set by hand and keep start values in every field not named here.
    const Settings first = readSettings(fixture("every_setting.xml"));
    Settings udp;
    // All sessions of a window share one set of app settings, so the later two must carry the
    // first one's copy to equal what the loader gives.
    udp.app = first.app;
    udp.channel = ChannelKind::udp;
    udp.network.udpLocalPort = QStringLiteral("7100");
    udp.network.udpHost = QStringLiteral("127.0.0.1");
    udp.receive.framing = Framing::lines;
    // Non-ASCII characters and a real CR LF have to survive the round trip.
    udp.send.sendText = QStringLiteral("温度?\r\n");
    udp.sequences = {{QStringLiteral("poll"), {{StepKind::send, QStringLiteral("T?")}}}};
    Settings server;
    server.app = first.app;
    server.channel = ChannelKind::tcpServer;
    server.network.serverBind = QStringLiteral("127.0.0.1");
    server.network.serverPort = 7101;
    server.quickCommands = {{QStringLiteral("ack"), QStringLiteral("06"), true, false, 1000}};
    // The names cover non-ASCII text, characters XML must escape, and no name. Bridge ends are
    // indexes into the session list, and the second bridge runs from 2 to 1 to show that the order
    // of its ends is kept.
    return {{{QStringLiteral("工作台 A"), first}, {QStringLiteral("sensor <1>"), udp}, {{}, server}},
            {{0, 1, BridgeDirection::both}, {2, 1, BridgeDirection::backward}}};
}

// Gives text such as "0-1 both", so bridges can be compared as string lists.
QString described(const StoredBridge &bridge)
{
    return QStringLiteral("%1-%2 %3").arg(bridge.from).arg(bridge.to).arg(identifier(bridge.direction));
}

// The root sections every hand-edit case starts from.
const QByteArray firstSections = "<app maxLines=\"42000\"/><session channel=\"udp\" name=\"first\"/>"
                                 "<tcp udpLocalPort=\"7100\"/>";

// Elements go in unchecked, so a fragment that ends inside a tag swallows the closing root tag and
// makes the whole document malformed.
QByteArray wrapped(const QByteArray &elements)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvix>" + firstSections + elements + "</quorvix>\n";
}

// The extra elements land after the session section but still inside the further session.
QByteArray further(const char *name, const QByteArray &more = {})
{
    return "<furtherSession><session channel=\"serial\" name=\"" + QByteArray(name) + "\"/>" + more + "</furtherSession>";
}

QByteArray bridges(const QByteArray &elements)
{
    return "<bridges>" + elements + "</bridges>";
}

} // namespace

class TestStoredWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTripsSessionsNamesAndBridges()
    {
        const QByteArray document = fixture("three_sessions.xml");
        QVERIFY(!document.isEmpty());
        StoredWindow read;
        const ConfigStore::LoadResult loaded = ConfigStore::loadText(QString::fromUtf8(document), read);
        QVERIFY(!loaded.fault);
        QCOMPARE(loaded.refused, QStringList());
        QVERIFY(read == threeSessions());
        // Writing must give back the fixture byte for byte, which needs a fixed save time.
        QCOMPARE(ConfigStore::buildXml(read, fixedSaveTime()).toUtf8(), document);
    }

    // The file of a window with further sessions is, up to them, the file of
    // its first session alone, but for the first session's name: a reader of
    // one session, this program's or an older one, reads it the same.
    void readerOfOneSessionPassesTheOthersBy()
    {
        const QByteArray document = fixture("three_sessions.xml");
        QVERIFY(!document.isEmpty());
        const Settings first = readSettings(fixture("every_setting.xml"));
        const QByteArray alone = ConfigStore::buildXml(first, fixedSaveTime()).toUtf8();
        // The search text includes the indentation, so the part before it ends exactly at a line
        // start. A result of -1 would mean there is nothing to compare.
        const qsizetype firstEnds = document.indexOf("  <furtherSession>");
        QVERIFY(firstEnds > 0);
        // The lone document is cut before its closing root tag, since the window's document goes
        // on with further sessions at that point.
        QCOMPARE(QByteArray(document.left(firstEnds)).replace(" name=\"工作台 A\"", ""),
                 alone.left(alone.indexOf("</quorvix>")));

        Settings read;
        const ConfigStore::LoadResult loaded = ConfigStore::loadText(QString::fromUtf8(document), read);
        QVERIFY(!loaded.fault);
        QCOMPARE(loaded.refused, QStringList());
        QVERIFY(read == first);
    }

    void handEditedElements_data()
    {
        QTest::addColumn<QByteArray>("elements");
        QTest::addColumn<QStringList>("sessions");
        QTest::addColumn<QStringList>("bridges");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<bool>("fault");
        const QString first = QStringLiteral("first");
        // Puts the first session in front, as every case must keep it: "B" gives first and B, and
        // an empty text gives first alone.
        const auto names = [&first](const char *text) {
            return QStringList{first} + QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
        };
        // The values must be streamed in the order the columns were added.
        const auto row = [](const char *name, const QByteArray &elements, const QStringList &sessions,
                            const QStringList &bridges, const QStringList &refused, bool fault = false) {
            QTest::newRow(name) << elements << sessions << bridges << refused << fault;
        };

        // B is complete and stays. The second further session is dropped although its session
        // section was closed, and this is the one row that expects a fault.
        row("cut short", further("B") + "<furtherSession><session channel=\"tcpServer\" name=\"C\"/><serial port=\"x\"",
            names("B"), {}, {QStringLiteral("附加会话 2 不完整，已跳过")}, true);
        // Numbers in the messages count further sessions in document order from 1, including those
        // skipped.
        row("empty", "<furtherSession/>" + further("C"), names("C"), {},
            {QStringLiteral("附加会话 1 不含任何会话设置，已跳过")});
        row("no session section", "<furtherSession><note text=\"x\"/></furtherSession>", names(""), {},
            {QStringLiteral("附加会话 1 不含任何会话设置，已跳过")});
        // With the first session, B1 to B7 fill the eight places. B8 and B9 share a single
        // message.
        QByteArray nine;
        for (char n = '1'; n <= '9'; ++n)
            nine += further(QByteArray("B").append(n).constData());
        row("more than a window holds", nine, names("B1 B2 B3 B4 B5 B6 B7"), {},
            {QStringLiteral("一个窗口最多 8 个会话，其余附加会话未载入")});
        row("window settings stay the window's", further("B", "<app maxLines=\"90000\" theme=\"light\"/>"), names("B"),
            {}, {});
        row("a further session inside one", further("B", further("C")), names("B"), {}, {});
        // The header has three bytes and the fixed size is two. Only the framing falls back; the
        // session itself is kept.
        row("unworkable frame definition",
            further("B", "<receive framing=\"definition\"/><frameDefinition header=\"AA 55 01\" length=\"fixed\" "
                         "fixedSize=\"2\"/>"),
            names("B"), {},
            {QStringLiteral("附加会话 1：帧定义无法使用（%1），接收改为按空闲间隔分帧")
                 .arg(FrameDefinition::tr("帧头比固定长度还长"))});

        // Bridges can only be resolved once the whole document is read, as their sessions may come
        // later.
        row("bridges before the sessions", bridges("<bridge from=\"1\" to=\"0\" direction=\"forward\"/>") + further("B"),
            names("B"), {QStringLiteral("1-0 forward")}, {});
        row("bridge to no session", further("B") + bridges("<bridge from=\"0\" to=\"2\" direction=\"both\"/>"),
            names("B"), {}, {QStringLiteral("桥接 0 → 2 已忽略：“2”不是已载入会话的编号")});
        row("bridge end that is no number", further("B") + bridges("<bridge from=\"first\" to=\"1\" direction=\"both\"/>"),
            names("B"), {}, {QStringLiteral("桥接 first → 1 已忽略：“first”不是已载入会话的编号")});
        // Bridges use document numbers, where the skipped session is still 1 and C is 2. C then
        // sits at index 1 of the window, so the bridge from 0 to 2 loads as 0-1, and the one
        // naming 1 is refused.
        row("bridge to a session left out",
            "<furtherSession/>" + further("C")
                + bridges("<bridge from=\"0\" to=\"1\" direction=\"both\"/><bridge from=\"0\" to=\"2\" direction=\"forward\"/>"),
            names("C"), {QStringLiteral("0-1 forward")},
            {QStringLiteral("附加会话 1 不含任何会话设置，已跳过"), QStringLiteral("桥接 0 → 1 已忽略：“1”不是已载入会话的编号")});
        row("bridge to itself", further("B") + bridges("<bridge from=\"1\" to=\"1\" direction=\"both\"/>"), names("B"), {},
            {QStringLiteral("桥接 1 → 1 已忽略：两端是同一个会话")});
        row("bridge in no known direction", further("B") + bridges("<bridge from=\"0\" to=\"1\" direction=\"sideways\"/>"),
            names("B"), {}, {QStringLiteral("桥接 0 → 1 已忽略：方向“sideways”无法识别")});
        // A pair counts as the same whichever end comes first and whatever the direction; the
        // earlier bridge wins.
        row("a pair bridged twice",
            further("B")
                + bridges("<bridge from=\"0\" to=\"1\" direction=\"both\"/><bridge from=\"1\" to=\"0\" direction=\"forward\"/>"),
            names("B"), {QStringLiteral("0-1 both")}, {QStringLiteral("桥接 1 → 0 已忽略：这两个会话之间已有桥接")});
    }

    void handEditedElements()
    {
        QFETCH(QByteArray, elements);
        QFETCH(QStringList, sessions);
        QFETCH(QStringList, bridges);
        QFETCH(QStringList, refused);
        QFETCH(bool, fault);
        const QString document = QString::fromUtf8(wrapped(elements));
        StderrCapture errors;
        StoredWindow window;
        const ConfigStore::LoadResult loaded = ConfigStore::loadText(document, window);
        QCOMPARE(loaded.fault.has_value(), fault);
        QCOMPARE(loaded.refused, refused);
        QStringList names;
        for (const StoredSession &session : std::as_const(window.sessions)) {
            names.append(session.name);
            // Catches a further session whose own app section, such as maxLines 90000, got
            // through.
            QVERIFY(session.settings.app == window.sessions.first().settings.app);
        }
        QCOMPARE(names, sessions);
        QStringList givenBridges;
        for (const StoredBridge &bridge : std::as_const(window.bridges))
            givenBridges.append(described(bridge));
        QCOMPARE(givenBridges, bridges);

        // The first session reads as it does with nothing after it, and as a
        // reader of one session reads it.
        const Settings alone = readSettings(wrapped({}));
        // Proves the reference was really read, so the comparisons below can't pass on two sets of
        // start values.
        QCOMPARE(alone.app.maxLines, 42000);
        // Taking the first session is valid here because the name comparison above has already
        // required a non-empty list.
        QVERIFY(window.sessions.first().settings == alone);
        Settings single;
        const ConfigStore::LoadResult singleLoaded = ConfigStore::loadText(document, single);
        // Whatever the window reader refused, the single-session reader reports no refusals for
        // the same document.
        QCOMPARE(singleLoaded.refused, QStringList());
        QVERIFY(single == alone);
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestStoredWindow)
#include "test_stored_window.moc"
