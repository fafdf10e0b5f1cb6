#include "config/config_file.h"
#include "config/settings_schema.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>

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

// What a document held up to its end or its first fault.
struct Document {
    bool foreignRoot = false;
    QHash<QString, Section> sections; // the first of each name only
    QString fault;
};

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

// The stream reader expands only entities declared inside the document (and
// stops at its expansion limit); references to external entities and DTDs are
// never fetched.
Document parse(const QString &text)
{
    Document document;
    QXmlStreamReader reader(text);
    // Prefixes need not be declared; they are ignored.
    reader.setNamespaceProcessing(false);
    if (reader.readNextStartElement()) {
        if (localName(reader.qualifiedName()) != u"quorvix") {
            document.foreignRoot = true;
            return document;
        }
        while (reader.readNextStartElement()) {
            const QString name = localName(reader.qualifiedName()).toString();
            const bool first = !document.sections.contains(name);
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
                document.sections.insert(name, section);
        }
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

QStringList apply(const Document &document, Settings &settings)
{
    const auto section = [&](const char *name) -> const Section * {
        const auto found = document.sections.constFind(QString::fromLatin1(name));
        return found == document.sections.cend() ? nullptr : &*found;
    };
    if (const Section *app = section("app"))
        readApp(app->attributes, settings.app);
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
    return refuseUnworkable(settings.receive);
}

std::optional<QString> reportLoadFailure(const QString &reason)
{
    const QByteArray line = "[Quorvix] config load failed: " + reason.toUtf8() + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    return reason;
}

} // namespace

ConfigStore::LoadResult ConfigStore::load(const QString &path, Settings &settings)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {reportLoadFailure(file.errorString()), {}};
    const QString text = QString::fromUtf8(file.readAll());
    if (file.error() != QFileDevice::NoError)
        return {reportLoadFailure(file.errorString()), {}};
    return loadText(text, settings);
}

ConfigStore::LoadResult ConfigStore::loadText(QString text, Settings &settings)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    const Document document = parse(text);
    if (document.foreignRoot)
        return {};
    LoadResult result;
    result.refused = apply(document, settings);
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
    return document.sections.value(u"app"_s).attributes.value(u"language"_s).toString();
}
