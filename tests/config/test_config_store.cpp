#include "config/config_file.h"
#include "session/app_state.h"
#include "support/config_fixture.h"
#include "support/scratch_home.h"
#include "support/session_fixture.h"
#include "support/stderr_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <csignal>
#include <sys/resource.h>

Q_DECLARE_METATYPE(MatchMode)

namespace {

const QByteArray loadFailedPrefix = "[Quorvix] config load failed: ";

QByteArray wrapped(const QByteArray &sections)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvix>" + sections + "</quorvix>\n";
}

// The value the writer gives `attribute` of the first `element`.
QString written(const AppState &state, const QString &element, const QString &attribute)
{
    QXmlStreamReader reader(savedXml(state));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.qualifiedName() == element)
            return reader.attributes().value(attribute).toString();
    }
    return QStringLiteral("<missing>");
}

// Sets environment variables for its lifetime; an empty value unsets one.
class EnvironmentOverride {
public:
    explicit EnvironmentOverride(const QList<std::pair<const char *, QString>> &values)
    {
        for (const auto &[name, value] : values) {
            saved_.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value.toLocal8Bit());
        }
    }
    ~EnvironmentOverride()
    {
        for (const Saved &entry : saved_) {
            if (entry.wasSet)
                qputenv(entry.name, entry.value);
            else
                qunsetenv(entry.name);
        }
    }
    EnvironmentOverride(const EnvironmentOverride &) = delete;
    EnvironmentOverride &operator=(const EnvironmentOverride &) = delete;

private:
    struct Saved {
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    QList<Saved> saved_;
};

QByteArray fixture(const char *name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("fixtures/") + QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The time a written file says it was saved at.
QDateTime savedStamp(const QByteArray &document)
{
    QXmlStreamReader reader(document);
    reader.readNextStartElement();
    return QDateTime::fromString(reader.attributes().value(QStringLiteral("saved")).toString(),
                                  QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Writes to files beyond `bytes` fail while it lives, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{bytes, previous_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace

class TestConfigStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Files the program wrote read into the settings they were written from,
    // and write back byte for byte; only a TCP server's chosen client is not
    // kept from one run to the next.
    void writtenFilesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("everySetting");
        // The file the rewrite must equal, when it is not the file read: one
        // written before rules had match modes and sequences existed, or
        // before the framing choice replaced line rows, saves in today's
        // layout.
        QTest::addColumn<QByteArray>("savedAs");
        QTest::newRow("start values") << QByteArray("start_values.xml") << false << QByteArray();
        QTest::newRow("start values, written before sequences")
            << QByteArray("start_values_before_sequences.xml") << false << QByteArray("start_values.xml");
        QTest::newRow("start values, written before the framing choice")
            << QByteArray("start_values_before_framing.xml") << false << QByteArray("start_values.xml");
        QTest::newRow("every setting") << QByteArray("every_setting.xml") << true << QByteArray();
    }

    void writtenFilesRoundTrip()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, everySetting);
        QFETCH(QByteArray, savedAs);
        const QByteArray document = fixture(name.constData());
        QVERIFY(!document.isEmpty());
        Settings expected;
        QByteArray rewritten = savedAs.isEmpty() ? document : fixture(savedAs.constData());
        QVERIFY(!rewritten.isEmpty());
        if (!savedAs.isEmpty() && document.contains("language=\"zh\"")) {
            // The former writer stored the language even before anyone chose one.
            expected.app.language = QStringLiteral("zh");
            rewritten.replace("language=\"\"", "language=\"zh\"");
        }
        if (everySetting) {
            ScratchHome home;
            AppState customised;
            customiseEverySetting(customised);
            expected = customised.settingsToSave();
            expected.network.serverTarget = QStringLiteral("ALL");
            rewritten.replace("serverTarget=\"127.0.0.1:5000\"", "serverTarget=\"ALL\"");
            QVERIFY(rewritten != document);
        }

        Settings read;
        const ConfigStore::LoadResult loaded = ConfigStore::loadText(QString::fromUtf8(document), read);
        QVERIFY(!loaded.fault);
        QVERIFY(loaded.refused.isEmpty());
        QVERIFY(read == expected);
        QCOMPARE(ConfigStore::buildXml(read, savedStamp(document)).toUtf8(), rewritten);
    }

    void writesTheDocumentLayout()
    {
        ScratchHome home;
        AppState state;
        customiseEverySetting(state);
        const QByteArray expected = fixture("every_setting.xml");
        QVERIFY(!expected.isEmpty());
        QCOMPARE(savedXml(state).toUtf8(), expected);
    }

    void roundTripsEverySetting()
    {
        ScratchHome home;
        AppState original;
        customiseEverySetting(original);
        original.saveConfig();
        QCOMPARE(home.readConfig(), fixture("every_setting.xml"));

        AppState loaded;
        loaded.clock = fixedSaveTime;
        // A client of an earlier run is not the target of a new one.
        QCOMPARE(loaded.settings.network.serverTarget, QStringLiteral("ALL"));
        loaded.settings.network.serverTarget = original.settings.network.serverTarget;
        QCOMPARE(savedXml(loaded), savedXml(original));
        // The device list is empty at start: the choice is remembered, not made.
        QVERIFY(!loaded.selectedDevice && !loaded.txChar && !loaded.rxChar);
        QCOMPARE(loaded.settings.ble.lastDevice, original.selectedDevice->id);
        QCOMPARE(loaded.settings.ble.rxChar, original.rxChar->uuid);
    }

    void startValuesRoundTrip()
    {
        ScratchHome home;
        AppState original;
        original.saveConfig();
        AppState loaded;
        original.clock = loaded.clock = fixedSaveTime;
        QCOMPARE(savedXml(loaded), savedXml(original));
        QCOMPARE(loaded.settings.quickCommands, Settings::defaultQuickCommands());
        QCOMPARE(written(loaded, QStringLiteral("ble"), QStringLiteral("mtu")), QStringLiteral("23.0"));
    }

    void readsAttributes_data()
    {
        QTest::addColumn<QByteArray>("sections");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("expected");

        QTest::newRow("int with blanks") << QByteArray("<app maxLines=\" 50000 \"/>") << "app" << "maxLines" << "50000";
        QTest::newRow("int with exponent") << QByteArray("<app maxLines=\"5e2\"/>") << "app" << "maxLines" << "20000";
        QTest::newRow("int hexadecimal") << QByteArray("<tcp port=\"0x1F90\"/>") << "tcp" << "port" << "8080";
        QTest::newRow("int signed") << QByteArray("<send crcOffset=\"-3\"/>") << "send" << "crcOffset" << "-3";
        QTest::newRow("int too large") << QByteArray("<tcp port=\"99999999999\"/>") << "tcp" << "port" << "9000";
        QTest::newRow("int empty") << QByteArray("<tcp port=\"\"/>") << "tcp" << "port" << "9000";
        QTest::newRow("enum") << QByteArray("<session channel=\"udp\"/>") << "session" << "channel" << "udp";
        QTest::newRow("enum wrong case") << QByteArray("<session channel=\"TcpClient\"/>") << "session" << "channel"
                                         << "serial";
        QTest::newRow("enum auto") << QByteArray("<ble writeMode=\"withResponse\"/>") << "ble" << "writeMode"
                                   << "withResponse";
        QTest::newRow("real integral") << QByteArray("<ble mtu=\"247\"/>") << "ble" << "mtu" << "247.0";
        QTest::newRow("real exponent") << QByteArray("<ble mtu=\"1.85e2\"/>") << "ble" << "mtu" << "185.0";
        QTest::newRow("real not a number") << QByteArray("<ble mtu=\"nan\"/>") << "ble" << "mtu" << "23.0";
        QTest::newRow("bool true any case") << QByteArray("<receive hexView=\"TrUe\"/>") << "receive" << "hexView" << "1";
        QTest::newRow("bool other text") << QByteArray("<receive showTimestamp=\"yes\"/>") << "receive"
                                         << "showTimestamp" << "0";
        QTest::newRow("text empty") << QByteArray("<tcp host=\"\"/>") << "tcp" << "host" << "";
        QTest::newRow("text escaped") << QByteArray("<send text=\"a&#10;&lt;b&gt;\"/>") << "send" << "text"
                                      << "a\n<b>";
        QTest::newRow("prefixed section") << QByteArray("<x:app maxLines=\"42000\"/>") << "app" << "maxLines" << "42000";
        QTest::newRow("first section wins") << QByteArray("<app maxLines=\"50000\"/><app maxLines=\"60000\"/>") << "app"
                                            << "maxLines" << "50000";
        QTest::newRow("selected port falls back") << QByteArray("<serial port=\"ttyS9\"/>") << "serial"
                                                  << "selectedPort" << "ttyS9";
        QTest::newRow("selected port given") << QByteArray("<serial port=\"ttyS9\" selectedPort=\"ttyS8\"/>")
                                             << "serial" << "selectedPort" << "ttyS8";
        QTest::newRow("encoding") << QByteArray("<receive encoding=\"gb18030\"/>") << "receive" << "encoding"
                                  << "gb18030";
        QTest::newRow("encoding missing is utf-8") << QByteArray("<receive hexView=\"1\"/>") << "receive"
                                                   << "encoding" << "utf8";
        QTest::newRow("encoding unknown is utf-8") << QByteArray("<receive encoding=\"GBK\"/>") << "receive"
                                                   << "encoding" << "utf8";
        QTest::newRow("idle gap without the attribute") << QByteArray("<receive/>") << "receive" << "framing"
                                                        << "idleGap";
        QTest::newRow("line rows of an older file") << QByteArray("<receive lineRows=\"1\"/>") << "receive"
                                                    << "framing" << "lines";
        QTest::newRow("framing wins over line rows")
            << QByteArray("<receive framing=\"modbusRtu\" lineRows=\"1\"/>") << "receive" << "framing" << "modbusRtu";
        QTest::newRow("gap below 1 ms") << QByteArray("<receive idleGapMs=\"0\"/>") << "receive" << "idleGapMs" << "1";
        QTest::newRow("gap above 1 s") << QByteArray("<receive idleGapMs=\"5000\"/>") << "receive" << "idleGapMs"
                                       << "1000";
        QTest::newRow("header as spaced hex") << QByteArray("<frameDefinition header=\"aa 55 0d\"/>")
                                              << "frameDefinition" << "header" << "AA 55 0D";
        QTest::newRow("header that is not hex") << QByteArray("<frameDefinition header=\"AA5\"/>") << "frameDefinition"
                                                << "header" << "";
        QTest::newRow("same name, other element") << QByteArray("<receive crc=\"crc8\"/>") << "send" << "crc"
                                                  << "none";
    }

    void readsAttributes()
    {
        QFETCH(QByteArray, sections);
        QFETCH(QString, element);
        QFETCH(QString, attribute);
        QFETCH(QString, expected);
        ScratchHome home;
        home.writeConfig(wrapped(sections));
        AppState state;
        QCOMPARE(written(state, element, attribute), expected);
    }

    void readsTheTheme_data()
    {
        QTest::addColumn<QByteArray>("app");
        QTest::addColumn<bool>("darkBefore");
        QTest::addColumn<bool>("darkAfter");
        QTest::newRow("unknown theme is dark") << QByteArray("<app theme=\"blue\"/>") << false << true;
        QTest::newRow("light") << QByteArray("<app theme=\"light\"/>") << true << false;
        QTest::newRow("dark 0 without theme") << QByteArray("<app dark=\"0\"/>") << true << false;
        QTest::newRow("dark true without theme") << QByteArray("<app dark=\"TRUE\"/>") << false << true;
        QTest::newRow("theme before dark") << QByteArray("<app theme=\"light\" dark=\"1\"/>") << true << false;
        QTest::newRow("neither") << QByteArray("<app/>") << false << false;
    }

    void readsTheTheme()
    {
        QFETCH(QByteArray, app);
        QFETCH(bool, darkBefore);
        QFETCH(bool, darkAfter);
        ScratchHome home;
        home.writeConfig(wrapped(app));
        AppState state;
        state.settings.app.dark = darkBefore;
        state.configPath = home.configPath();
        ConfigStore::load(state.configPath, state.settings);
        QCOMPARE(state.settings.app.dark, darkAfter);
    }

    void emptyListsKeepTheStartContents()
    {
        ScratchHome home;
        home.writeConfig(wrapped("<quickCommands/><autoReplies><x:rule match=\"A\"/></autoReplies>"));
        AppState state;
        QCOMPARE(state.settings.quickCommands, Settings::defaultQuickCommands());
        QCOMPARE(state.settings.autoReplies, Settings::defaultAutoReplies());
    }

    void recordsTakeTheirReadDefaults()
    {
        ScratchHome home;
        home.writeConfig(wrapped("<quickCommands><cmd name=\"A\" data=\"41\" hex=\"1\"/><cmd/></quickCommands>"
                                 "<autoReplies><rule match=\"M\" reply=\"R\"/></autoReplies>"));
        AppState state;
        const QList<QuickCommand> commands{{QStringLiteral("A"), QStringLiteral("41"), true, false, 1000}, {}};
        QCOMPARE(state.settings.quickCommands, commands);
        const QList<AutoReplyRule> rules{{QStringLiteral("M"), QStringLiteral("R"), false, false, MatchMode::equals, true}};
        QCOMPARE(state.settings.autoReplies, rules);
    }

    void rulesWithoutAModeKeepTheirExactMeaning_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<MatchMode>("mode");
        QTest::newRow("exact") << QByteArray("exact=\"1\"") << MatchMode::equals;
        QTest::newRow("not exact") << QByteArray("exact=\"0\"") << MatchMode::contains;
        QTest::newRow("neither") << QByteArray() << MatchMode::equals;
        QTest::newRow("mode wins") << QByteArray("exact=\"1\" mode=\"regex\"") << MatchMode::regex;
        QTest::newRow("unknown mode") << QByteArray("mode=\"fuzzy\"") << MatchMode::equals;
    }
    void rulesWithoutAModeKeepTheirExactMeaning()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(MatchMode, mode);
        ScratchHome home;
        home.writeConfig(wrapped("<autoReplies><rule match=\"A\"/><rule match=\"B\" " + attributes
                                 + "/></autoReplies>"));
        AppState state;
        QCOMPARE(state.settings.autoReplies.size(), 2);
        QCOMPARE(state.settings.autoReplies.at(0).mode, MatchMode::equals);
        QCOMPARE(state.settings.autoReplies.at(1).mode, mode);
    }

    void loadsQuietly_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("maxLines");
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + wrapped("<app maxLines=\"77000\"/>") << 77000;
        QTest::newRow("foreign root") << QByteArray("<?xml version=\"1.0\"?>\n<config><app maxLines=\"77000\"/></config>")
                                      << 20000;
    }

    void loadsQuietly()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, maxLines);
        ScratchHome home;
        home.writeConfig(document);
        StderrCapture errors;
        AppState state;
        QCOMPARE(state.settings.app.maxLines, maxLines);
        QCOMPARE(errors.text(), QByteArray());
    }

    void malformedFileLoadsWhatCameBeforeTheFault()
    {
        ScratchHome home;
        home.writeConfig(wrapped("<app maxLines=\"77000\"/><tcp port=\"7\"><oops></tcp><send hexSend=\"1\"/>"));
        StderrCapture errors;
        AppState state;
        QCOMPARE(state.settings.app.maxLines, 77000);
        QCOMPARE(state.settings.network.port, 7);
        QVERIFY(!state.settings.send.hexSend);
        const QByteArray text = errors.text();
        QVERIFY2(text.startsWith(loadFailedPrefix) && text.endsWith('\n') && text.count('\n') == 1, text);
    }

    // A definition that cannot cut frames is kept for mending, but receiving
    // falls back to the idle gap, says so in one line, and the file is not
    // treated as unreadable.
    void unworkableDefinitionLoadsAsIdleGap()
    {
        ScratchHome home;
        home.writeConfig(wrapped("<receive framing=\"definition\" idleGapMs=\"30\"/>"
                                 "<frameDefinition header=\"AA 55 01\" length=\"fixed\" fixedSize=\"2\">"
                                 "<field name=\"t\" offset=\"1\"/></frameDefinition>"));
        StderrCapture errors;
        AppState state;
        QCOMPARE(state.settings.receive.framing, Framing::idleGap);
        QCOMPARE(state.settings.receive.idleGapMs, 30);
        QCOMPARE(state.settings.receive.frameDefinition.header, QByteArray::fromHex("AA5501"));
        QCOMPARE(state.settings.receive.frameDefinition.fields.size(), 1);
        QVERIFY(!state.configLoadFault);
        QCOMPARE(errors.text(), QByteArray());
        QStringList errorLines;
        for (const LogLine &line : state.logs) {
            if (line.dir == LogDir::err)
                errorLines.append(line.text.value_or(QString()));
        }
        QCOMPARE(errorLines.size(), 1);
        QVERIFY2(errorLines.first().contains(FrameDefinition::tr("帧头比固定长度还长")), qPrintable(errorLines.first()));
    }

    void everyTruncationLoads()
    {
        const QByteArray full = fixture("every_setting.xml");
        QVERIFY(!full.isEmpty());
        const qsizetype complete = full.indexOf("</quorvix>") + qsizetype(qstrlen("</quorvix>"));
        ScratchHome home;
        AppState state;
        state.configPath = home.configPath();
        StderrCapture errors;
        for (qsizetype cut = 0; cut < complete; ++cut) {
            home.writeConfig(full.left(cut));
            ConfigStore::load(state.configPath, state.settings);
        }
        // Every cut short of the root's end is reported, once.
        QCOMPARE(errors.text().count(loadFailedPrefix), complete);
    }

    void untrustedDocumentsStayInside_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("external entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE quorvix [<!ENTITY x SYSTEM \"file://SECRET_PATH\">]>"
                          "<quorvix><app logDir=\"&x;\"/></quorvix>");
        QTest::newRow("external entity in text")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE quorvix [<!ENTITY x SYSTEM \"file://SECRET_PATH\">]>"
                          "<quorvix><app>&x;</app></quorvix>");
        QTest::newRow("external DTD") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE quorvix SYSTEM "
                                                    "\"file://SECRET_PATH\"><quorvix><app logDir=\"x\"/></quorvix>");
        QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE quorvix [<!ENTITY a \"laugh laugh laugh\">";
        for (char level = 'b'; level <= 'k'; ++level) {
            const QByteArray previous = "&" + QByteArray(1, char(level - 1)) + ";";
            laughs += "<!ENTITY " + QByteArray(1, level) + " \"" + previous.repeated(10) + "\">";
        }
        QTest::newRow("entity expansion") << laughs + "]><quorvix><app logDir=\"&k;\"/></quorvix>";
    }

    void untrustedDocumentsStayInside()
    {
        QFETCH(QByteArray, document);
        ScratchHome home;
        QFile secret(home.path() + QStringLiteral("/secret.txt"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("TOP-SECRET");
        secret.close();
        home.writeConfig(document.replace("SECRET_PATH", secret.fileName().toUtf8()));

        StderrCapture errors;
        AppState state;
        QVERIFY(!savedXml(state).contains(QStringLiteral("TOP-SECRET")));
    }

    void locationFollowsQuorvixHome_data()
    {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("expectedDir");
        const QString programDir = QCoreApplication::applicationDirPath();
        QTest::newRow("trimmed") << QByteArray("  /tmp/quorvix cfg \t") << QStringLiteral("/tmp/quorvix cfg");
        QTest::newRow("blank") << QByteArray("   ") << programDir;
        QTest::newRow("empty") << QByteArray() << programDir;
    }

    void locationFollowsQuorvixHome()
    {
        QFETCH(QByteArray, home);
        QFETCH(QString, expectedDir);
        const QByteArray previous = qgetenv("QUORVIX_HOME");
        qputenv("QUORVIX_HOME", home);
        const QString dir = ConfigStore::baseDir();
        const QString path = ConfigStore::defaultPath();
        qputenv("QUORVIX_HOME", previous);
        QCOMPARE(dir, expectedDir);
        QCOMPARE(path, expectedDir + QStringLiteral("/config.xml"));
    }

    // An installed program keeps its settings in the user's config folder
    // whoever runs it (root can write /usr/bin), and never under /usr; a copy
    // elsewhere in a folder the user can write is portable. "$S" stands for a
    // scratch folder, "$A" for the application's name.
    void settingsFolderOfTheProgram_data()
    {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("configHome"); // XDG_CONFIG_HOME; empty: unset
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected"); // empty: the temporary folder
        const auto row = [](const char *name, const char *programDir, const char *configHome, const char *home,
                            const char *expected) {
            QTest::newRow(name) << QString::fromLatin1(programDir) << QString::fromLatin1(configHome)
                                << QString::fromLatin1(home) << QString::fromLatin1(expected);
        };
        row("/usr/bin, XDG_CONFIG_HOME set", "/usr/bin", "$S/xdg", "$S/user", "$S/xdg/$A");
        row("/usr/bin, root", "/usr/bin", "", "/root", "/root/.config/$A");
        row("/usr/local/bin, a user", "/usr/local/bin", "", "$S/user", "$S/user/.config/$A");
        row("/usr/lib/quorvix", "/usr/lib/quorvix", "", "$S/user", "$S/user/.config/$A");
        row("/usr itself", "/usr", "", "$S/user", "$S/user/.config/$A");
        row("/usr/bin/../bin", "/usr/bin/../bin", "", "$S/user", "$S/user/.config/$A");
        row("a user folder under /usr", "/usr/bin", "/usr/share/settings", "/usr/share/games", "");
        row("portable copy", "$S/portable", "$S/xdg", "$S/user", "$S/portable");
        row("a folder named like /usr", "$S/usr", "$S/xdg", "$S/user", "$S/usr");
    }

    void settingsFolderOfTheProgram()
    {
        QFETCH(QString, programDir);
        QFETCH(QString, configHome);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        QTemporaryDir scratch;
        QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("portable")));
        QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("usr")));
        const auto filled = [&scratch](QString text) {
            return text.replace(QStringLiteral("$S"), scratch.path())
                .replace(QStringLiteral("$A"), QCoreApplication::applicationName());
        };
        const EnvironmentOverride environment({{"XDG_CONFIG_HOME", filled(configHome)}, {"HOME", filled(home)}});
        const QString dir = ConfigStore::baseDirFor(filled(programDir));
        QCOMPARE(dir, expected.isEmpty() ? QDir::tempPath() : filled(expected));
        QVERIFY(dir != u"/usr" && !dir.startsWith(u"/usr/"));
    }

    // Logs follow the settings: beside a portable config.xml, in the user's
    // data folder for the one in the user's config folder.
    void logFolderFollowsTheSettings()
    {
        QTemporaryDir scratch;
        const EnvironmentOverride environment({{"XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config"))},
                                               {"XDG_DATA_HOME", scratch.filePath(QStringLiteral("data"))}});
        const QString app = QCoreApplication::applicationName();
        const QString installed = ConfigStore::baseDirFor(QStringLiteral("/usr/bin"));
        QCOMPARE(installed, scratch.filePath(QStringLiteral("config/") + app));
        QCOMPARE(ConfigStore::defaultLogDir(installed + QStringLiteral("/config.xml")),
                 scratch.filePath(QStringLiteral("data/") + app + QStringLiteral("/logs")));
        QCOMPARE(ConfigStore::defaultLogDir(scratch.filePath(QStringLiteral("portable/config.xml"))),
                 scratch.filePath(QStringLiteral("portable/logs")));

        // A session whose config.xml is in the user's folder writes its log there.
        const EnvironmentOverride configHere({{"QUORVIX_HOME", installed}});
        AppState state;
        state.settings.app.logToFile = true;
        state.addSys(QStringLiteral("logged"));
        state.logFile.flush();
        QCOMPARE(QFileInfo(state.logFile.path()).absolutePath(),
                 scratch.filePath(QStringLiteral("data/") + app + QStringLiteral("/logs")));
        QVERIFY(!QDir(installed + QStringLiteral("/logs")).exists());
    }

    // No language is stored until the user chooses one, so that every start
    // until then follows the system's locale.
    void languageStaysUnchosenUntilTheUserChooses()
    {
        ScratchHome home;
        AppState state;
        QCOMPARE(state.settings.app.language, QString());
        state.touch();
        state.saveConfig();
        QCOMPARE(ConfigStore::storedLanguage(home.configPath()), QString());
        AppState again;
        QCOMPARE(again.settings.app.language, QString());
        again.settings.app.language = QStringLiteral("en");
        again.touch();
        again.saveConfig();
        QCOMPARE(ConfigStore::storedLanguage(home.configPath()), QStringLiteral("en"));
    }

    void firstSaveCreatesTheFolder()
    {
        ScratchHome scratch;
        const QString nested = scratch.path() + QStringLiteral("/one/two");
        qputenv("QUORVIX_HOME", nested.toUtf8());
        AppState state;
        QCOMPARE(state.configPath, nested + QStringLiteral("/config.xml"));
        state.saveConfig();
        QVERIFY(QFile::exists(state.configPath));
        QVERIFY(!state.dirty);
    }

    void failedSaveKeepsTheSettingsUnsaved()
    {
        ScratchHome home;
        QFile blocker(home.path() + QStringLiteral("/blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AppState state;
        // A folder that is a file cannot be written, even by root.
        state.configPath = blocker.fileName() + QStringLiteral("/config.xml");
        state.touch();
        state.saveConfig();
        QVERIFY(state.dirty);
        QVERIFY(!state.lastSaved);
        const QString last = errTexts(state).last();
        QVERIFY2(last.startsWith(QStringLiteral("配置保存失败：")) && last.size() > 7, qPrintable(last));

        // Tried again for the same reason, it is not said again; a success
        // ends the fault, so the next failure is said once more.
        state.touch();
        state.saveConfig();
        QCOMPARE(errTexts(state), QStringList{last});
        state.configPath = home.path() + QStringLiteral("/config.xml");
        state.saveConfig();
        QVERIFY(!state.dirty);
        state.configPath = blocker.fileName() + QStringLiteral("/config.xml");
        state.touch();
        state.saveConfig();
        QCOMPARE(errTexts(state), (QStringList{last, last}));
    }

    void failedWriteLeavesTheOldFile()
    {
        ScratchHome home;
        AppState state;
        state.saveConfig();
        const QByteArray before = home.readConfig();
        QVERIFY(!before.isEmpty());
        const QString savedAt = *state.lastSaved;

        customiseEverySetting(state);
        state.clock = [] { return fixedSaveTime().addSecs(3600); };
        state.touch();
        {
            FileSizeLimit limit(64);
            state.saveConfig();
        }
        QVERIFY(state.dirty);
        QCOMPARE(*state.lastSaved, savedAt);
        QVERIFY(hasErrLineStartingWith(state, QStringLiteral("配置保存失败：")));
        QCOMPARE(home.readConfig(), before);
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("config.xml")});
    }
};

QTEST_GUILESS_MAIN(TestConfigStore)
#include "test_config_store.moc"
