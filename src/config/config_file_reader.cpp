#include "config/config_file.h"
#include "config/settings_schema.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

struct Leaf {
    QString name;
    QXmlStreamAttributes attributes;
};

struct Child {
    QString name;
    QXmlStreamAttributes attributes;
    QList<Leaf> children; // a sequence's steps
};

struct Section {
    QXmlStreamAttributes attributes;
    QList<Child> children;
};

// The sections of one session: the root's, or a further session's.
struct Sections {
    QHash<QString, Section> byName; // the first of each name only
    // False when the document ended in a fault before this session's end.
    bool complete = true;

    const Section *find(const char *name) const
    {
        const auto found = byName.constFind(QString::fromLatin1(name));
        return found == byName.cend() ? nullptr : &*found;
    }
};

// What a document held up to its end or its first fault.
struct Document {
    bool foreignRoot = false;
    Sections first;
    // Each further session's element, in order.
    QList<Sections> further;
    QString fault;
};

constexpr auto furtherSessionElement = u"furtherSession";

// A prefixed name ("x:app") counts as its local part.
QStringView localName(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.indexOf(u':');
    return colon < 0 ? qualifiedName : qualifiedName.sliced(colon + 1);
}

QString faultText(const QXmlStreamReader &reader)
{
    return u"%1 (line %2, column %3)"_s.arg(reader.errorString()).arg(reader.lineNumber()).arg(reader.columnNumber());
}

// Reads the sections inside the open element into `into`. At the root a
// further session's element holds sections of its own, read the same way
// into `further`; inside one, such an element is a section like any other
// (and none the reader knows).
void readSections(QXmlStreamReader &reader, Sections &into, QList<Sections> *further)
{
    while (reader.readNextStartElement()) {
        const QString name = localName(reader.qualifiedName()).toString();
        if (further && name == furtherSessionElement) {
            further->append(Sections());
            readSections(reader, further->last(), nullptr);
            further->last().complete = !reader.hasError();
            continue;
        }
        const bool first = !into.byName.contains(name);
        Section section{reader.attributes(), {}};
        while (reader.readNextStartElement()) {
            Child child{reader.qualifiedName().toString(), reader.attributes(), {}};
            while (reader.readNextStartElement()) {
                child.children.append({reader.qualifiedName().toString(), reader.attributes()});
                reader.skipCurrentElement();
            }
            section.children.append(child);
        }
        if (first)
            into.byName.insert(name, section);
    }
}

// The stream reader expands only entities declared inside the document (and
// stops at its expansion limit); references to external entities and DTDs are
// never fetched.
Document parse(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Document document;
    QXmlStreamReader reader(text);
    // Prefixes need not be declared; they are ignored.
    reader.setNamespaceProcessing(false);
    if (reader.readNextStartElement()) {
        if (localName(reader.qualifiedName()) != u"quorvix") {
            document.foreignRoot = true;
            return document;
        }
        readSections(reader, document.first, &document.further);
        while (!reader.atEnd())
            reader.readNext();
    }
    if (reader.hasError())
        document.fault = faultText(reader);
    return document;
}

template <typename Record>
QList<Record> readRecords(const Section &section, QStringView childName, ConfigSchema::Table<Record> table)
{
    QList<Record> records;
    for (const Child &child : section.children) {
        if (child.name == childName) {
            Record record;
            ConfigSchema::readAttributes(child.attributes, record, table);
            records.append(record);
        }
    }
    return records;
}

// A rule saved before rules had a match mode says only whether it wants the
// whole frame ("exact") or a part of it.
QList<AutoReplyRule> readRules(const Section &section)
{
    QList<AutoReplyRule> rules = readRecords<AutoReplyRule>(section, u"rule", ConfigSchema::rule);
    qsizetype index = 0;
    for (const Child &child : section.children) {
        if (child.name != u"rule")
            continue;
        AutoReplyRule &rule = rules[index++];
        if (!child.attributes.hasAttribute("mode"_L1))
            rule.mode = ConfigStore::readBool(child.attributes, "exact"_L1, true) ? MatchMode::equals : MatchMode::contains;
    }
    return rules;
}

QList<Sequence> readSequences(const Section &section)
{
    QList<Sequence> sequences;
    for (const Child &child : section.children) {
        if (child.name != u"sequence")
            continue;
        Sequence sequence{ConfigStore::readText(child.attributes, "name"_L1, {}), {}};
        for (const Leaf &leaf : child.children) {
            if (leaf.name != u"step")
                continue;
            SequenceStep step;
            ConfigSchema::readAttributes(leaf.attributes, step, ConfigSchema::step);
            sequence.steps.append(step);
        }
        sequences.append(sequence);
    }
    return sequences;
}

void readApp(const QXmlStreamAttributes &element, Settings::App &app)
{
    if (element.hasAttribute("theme"_L1))
        app.dark = element.value("theme"_L1) != u"light";
    else
        app.dark = ConfigStore::readBool(element, "dark"_L1, app.dark);
    ConfigSchema::readAttributes(element, app, ConfigSchema::app);
    // A hand-edited 0 would keep no line at all, not even the one saying what failed.
    app.maxLines = std::max(app.maxLines, Settings::App::minMaxLines);
}

void readSerialSection(const QXmlStreamAttributes &element, Settings &settings)
{
    settings.serial = ConfigStore::readSerial(element, settings.serial);
    ConfigSchema::readAttributes(element, settings.serialChoice, ConfigSchema::serialChoice);
    if (!element.hasAttribute("selectedPort"_L1))
        settings.serialChoice.selectedPort = settings.serial.port;
}

void readBle(const QXmlStreamAttributes &element, Settings::Ble &ble)
{
    ConfigSchema::readAttributes(element, ble, ConfigSchema::ble);
    ble.lastDevice = ConfigStore::readText(element, "lastDevice"_L1, ble.lastDevice);
    ble.txChar = ConfigStore::readText(element, "txChar"_L1, ble.txChar);
    ble.rxChar = ConfigStore::readText(element, "rxChar"_L1, ble.rxChar);
}

void readReceive(const QXmlStreamAttributes &element, Settings::Receive &receive)
{
    ConfigSchema::readAttributes(element, receive, ConfigSchema::receive);
    // Files from before the framing choice say only whether rows are lines.
    if (!element.hasAttribute("framing"_L1) && ConfigStore::readBool(element, "lineRows"_L1, false))
        receive.framing = Framing::lines;
    receive.idleGapMs = std::clamp(receive.idleGapMs, Settings::Receive::minIdleGapMs, Settings::Receive::maxIdleGapMs);
}

void readFrameDefinition(const Section &section, FrameDefinition &definition)
{
    ConfigSchema::readAttributes(section.attributes, definition, ConfigSchema::frameDefinition);
    definition.fields = readRecords<FieldDefinition>(section, u"field", ConfigSchema::field);
}

// A definition that cannot cut frames is kept for the user to mend, but
// frames are cut by the idle gap until it is.
QStringList refuseUnworkable(Settings::Receive &receive)
{
    if (receive.framing != Framing::definition)
        return {};
    const std::optional<QString> why = receive.frameDefinition.validate();
    if (!why)
        return {};
    receive.framing = Framing::idleGap;
    return {Settings::tr("帧定义无法使用（%1），接收改为按空闲间隔分帧").arg(*why)};
}

// Reads one session's sections, all but the window's own, into `settings`,
// adding to `refused` what is not taken. Returns how many it found.
int readSession(const Sections &sections, Settings &settings, QStringList &refused)
{
    int found = 0;
    const auto section = [&](const char *name) {
        const Section *section = sections.find(name);
        found += section ? 1 : 0;
        return section;
    };
    if (const Section *channel = section("session"))
        ConfigSchema::readAttributes(channel->attributes, settings, ConfigSchema::session);
    if (const Section *serial = section("serial"))
        readSerialSection(serial->attributes, settings);
    if (const Section *tcp = section("tcp")) {
        ConfigSchema::readAttributes(tcp->attributes, settings.network, ConfigSchema::tcp);
        // A client's peer text names a connection of an earlier run: a new run
        // sends to all clients until one is chosen again.
        settings.network.serverTarget = QStringLiteral("ALL");
    }
    if (const Section *ble = section("ble"))
        readBle(ble->attributes, settings.ble);
    if (const Section *receive = section("receive"))
        readReceive(receive->attributes, settings.receive);
    if (const Section *definition = section("frameDefinition"))
        readFrameDefinition(*definition, settings.receive.frameDefinition);
    if (const Section *send = section("send"))
        ConfigSchema::readAttributes(send->attributes, settings.send, ConfigSchema::send);
    // An empty list on disk brings back the start contents rather than nothing.
    if (const Section *commands = section("quickCommands")) {
        if (auto read = readRecords<QuickCommand>(*commands, u"cmd", ConfigSchema::command); !read.isEmpty())
            settings.quickCommands = std::move(read);
    }
    if (const Section *sequences = section("sequences"))
        settings.sequences = readSequences(*sequences);
    if (const Section *replies = section("autoReplies")) {
        if (auto read = readRules(*replies); !read.isEmpty())
            settings.autoReplies = std::move(read);
    }
    refused += refuseUnworkable(settings.receive);
    return found;
}

QStringList readFirstSession(const Sections &sections, Settings &settings)
{
    if (const Section *app = sections.find("app"))
        readApp(app->attributes, settings.app);
    QStringList refused;
    readSession(sections, settings, refused);
    return refused;
}

QString sessionName(const Sections &sections)
{
    const Section *session = sections.find("session");
    return session ? ConfigStore::readText(session->attributes, "name"_L1, {}) : QString();
}

// The further sessions worth taking, after the first: `placeOf` gets the
// place in the window of each session of the file (-1: not taken).
void readFurtherSessions(const Document &document, const Settings &start, StoredWindow &window, QList<int> &placeOf,
                         QStringList &refused)
{
    placeOf = {0};
    bool cut = false;
    for (qsizetype i = 0; i < document.further.size(); ++i) {
        const Sections &sections = document.further.at(i);
        const qsizetype number = i + 1;
        placeOf.append(-1);
        if (!sections.complete) {
            refused.append(Settings::tr("附加会话 %1 不完整，已跳过").arg(number));
            continue;
        }
        StoredSession session{sessionName(sections), start};
        QStringList own;
        if (readSession(sections, session.settings, own) == 0) {
            refused.append(Settings::tr("附加会话 %1 不含任何会话设置，已跳过").arg(number));
            continue;
        }
        if (window.sessions.size() == StoredWindow::maxSessions) {
            if (!std::exchange(cut, true))
                refused.append(Settings::tr("一个窗口最多 %1 个会话，其余附加会话未载入").arg(StoredWindow::maxSessions));
            continue;
        }
        for (const QString &line : own)
            refused.append(Settings::tr("附加会话 %1：%2").arg(number).arg(line));
        session.settings.app = window.sessions.first().settings.app;
        placeOf.last() = static_cast<int>(window.sessions.size());
        window.sessions.append(session);
    }
}

// Bridges between two different sessions that were taken, at most one per
// pair, by the sessions' places in the window.
QList<StoredBridge> readBridges(const Sections &root, const QList<int> &placeOf, QStringList &refused)
{
    QList<StoredBridge> bridges;
    const Section *list = root.find("bridges");
    if (!list)
        return bridges;
    for (const Child &child : list->children) {
        if (child.name != u"bridge")
            continue;
        const QXmlStreamAttributes &attributes = child.attributes;
        const auto place = [&](QLatin1StringView end) {
            const int index = ConfigStore::readInt(attributes, end, -1);
            return index >= 0 && index < placeOf.size() ? placeOf.at(index) : -1;
        };
        const StoredBridge bridge{place("from"_L1), place("to"_L1),
                                  enumFromIdentifier<BridgeDirection>(attributes.value("direction"_L1))
                                      .value_or(BridgeDirection::both)};
        const QString from = attributes.value("from"_L1).toString();
        const QString to = attributes.value("to"_L1).toString();
        const auto joinsTheSame = [&bridge](const StoredBridge &other) {
            return std::minmax(other.from, other.to) == std::minmax(bridge.from, bridge.to);
        };
        QString why;
        if (bridge.from < 0 || bridge.to < 0)
            why = Settings::tr("“%1”不是已载入会话的编号").arg(bridge.from < 0 ? from : to);
        else if (bridge.from == bridge.to)
            why = Settings::tr("两端是同一个会话");
        else if (!enumFromIdentifier<BridgeDirection>(attributes.value("direction"_L1)))
            why = Settings::tr("方向“%1”无法识别").arg(attributes.value("direction"_L1));
        else if (std::any_of(bridges.cbegin(), bridges.cend(), joinsTheSame))
            why = Settings::tr("这两个会话之间已有桥接");
        if (why.isEmpty())
            bridges.append(bridge);
        else
            refused.append(Settings::tr("桥接 %1 → %2 已忽略：%3").arg(from, to, why));
    }
    return bridges;
}

std::optional<QString> reportLoadFailure(const QString &reason)
{
    const QByteArray line = "[Quorvix] config load failed: " + reason.toUtf8() + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    return reason;
}

std::optional<QString> readFile(const QString &path, QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return reportLoadFailure(file.errorString());
    text = QString::fromUtf8(file.readAll());
    if (file.error() != QFileDevice::NoError)
        return reportLoadFailure(file.errorString());
    return std::nullopt;
}

template <typename Into> ConfigStore::LoadResult loadFile(const QString &path, Into &into)
{
    if (!QFile::exists(path))
        return {};
    QString text;
    if (const auto failure = readFile(path, text))
        return {failure, {}};
    return ConfigStore::loadText(text, into);
}

} // namespace

ConfigStore::LoadResult ConfigStore::load(const QString &path, Settings &settings)
{
    return loadFile(path, settings);
}

ConfigStore::LoadResult ConfigStore::loadText(QString text, Settings &settings)
{
    const Document document = parse(std::move(text));
    if (document.foreignRoot)
        return {};
    LoadResult result;
    result.refused = readFirstSession(document.first, settings);
    if (!document.fault.isEmpty())
        result.fault = reportLoadFailure(document.fault);
    return result;
}

ConfigStore::LoadResult ConfigStore::load(const QString &path, StoredWindow &window)
{
    return loadFile(path, window);
}

ConfigStore::LoadResult ConfigStore::loadText(QString text, StoredWindow &window)
{
    const Settings start = window.sessions.isEmpty() ? Settings() : window.sessions.first().settings;
    window = {{{{}, start}}, {}};
    const Document document = parse(std::move(text));
    if (document.foreignRoot)
        return {};
    LoadResult result;
    StoredSession &first = window.sessions.first();
    result.refused = readFirstSession(document.first, first.settings);
    first.name = sessionName(document.first);
    QList<int> placeOf;
    readFurtherSessions(document, start, window, placeOf, result.refused);
    window.bridges = readBridges(document.first, placeOf, result.refused);
    if (!document.fault.isEmpty())
        result.fault = reportLoadFailure(document.fault);
    return result;
}

QString ConfigStore::storedLanguage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const Document document = parse(QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)));
    const Section *app = document.first.find("app");
    return app ? app->attributes.value(u"language"_s).toString() : QString();
}
