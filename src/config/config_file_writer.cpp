#include "config/config_file.h"
#include "config/file_write.h"
#include "config/settings_schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

template <typename Record>
void writeRecords(QXmlStreamWriter &writer, const QString &listName, const QString &recordName,
                  const QList<Record> &records, ConfigSchema::Table<Record> table)
{
    // Without a list name the records go straight into the open element.
    if (!listName.isEmpty())
        writer.writeStartElement(listName);
    for (const Record &record : records) {
        writer.writeEmptyElement(recordName);
        ConfigSchema::writeAttributes(writer, record, table);
    }
    if (!listName.isEmpty())
        writer.writeEndElement();
}

// Every section of one session but the window's own.
void writeSession(QXmlStreamWriter &writer, const StoredSession &session)
{
    using namespace ConfigSchema;
    const Settings &settings = session.settings;
    writer.writeEmptyElement(u"session"_s);
    writeAttributes(writer, settings, ConfigSchema::session);
    // Only when given, so that the file of a session with no name stays as it always was.
    if (!session.name.isEmpty())
        writer.writeAttribute(u"name"_s, session.name);

    writer.writeEmptyElement(u"serial"_s);
    writeAttributes(writer, settings.serial, serialParams);
    writeAttributes(writer, settings.serialChoice, serialChoice);

    writer.writeEmptyElement(u"tcp"_s);
    writeAttributes(writer, settings.network, tcp);

    writer.writeEmptyElement(u"ble"_s);
    writeAttributes(writer, settings.ble, ble);
    writer.writeAttribute(u"lastDevice"_s, settings.ble.lastDevice);
    writer.writeAttribute(u"txChar"_s, settings.ble.txChar);
    writer.writeAttribute(u"rxChar"_s, settings.ble.rxChar);

    writer.writeEmptyElement(u"receive"_s);
    writeAttributes(writer, settings.receive, receive);

    writer.writeStartElement(u"frameDefinition"_s);
    writeAttributes(writer, settings.receive.frameDefinition, ConfigSchema::frameDefinition);
    writeRecords<FieldDefinition>(writer, {}, u"field"_s, settings.receive.frameDefinition.fields, ConfigSchema::field);
    writer.writeEndElement();

    writer.writeEmptyElement(u"send"_s);
    writeAttributes(writer, settings.send, send);

    writeRecords<QuickCommand>(writer, u"quickCommands"_s, u"cmd"_s, settings.quickCommands, command);
    writeRecords<AutoReplyRule>(writer, u"autoReplies"_s, u"rule"_s, settings.autoReplies, rule);

    writer.writeStartElement(u"sequences"_s);
    for (const Sequence &sequence : settings.sequences) {
        writer.writeStartElement(u"sequence"_s);
        writer.writeAttribute(u"name"_s, sequence.name);
        writeRecords<SequenceStep>(writer, {}, u"step"_s, sequence.steps, ConfigSchema::step);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

} // namespace

QString ConfigStore::buildXml(const StoredWindow &window, const QDateTime &saved)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();

    writer.writeStartElement(u"quorvix"_s);
    writer.writeAttribute(u"version"_s, u"1"_s);
    writer.writeAttribute(u"generator"_s, u"Quorvix UI Preview"_s);
    writer.writeAttribute(u"saved"_s, saved.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));

    const Settings::App &app = window.sessions.first().settings.app;
    writer.writeEmptyElement(u"app"_s);
    writer.writeAttribute(u"theme"_s, app.dark ? u"dark"_s : u"light"_s);
    ConfigSchema::writeAttributes(writer, app, ConfigSchema::app);

    writeSession(writer, window.sessions.first());
    // Further sessions and bridges come after every section of the first, in
    // elements of their own: a reader of one session passes them by.
    for (const StoredSession &further : window.sessions.sliced(1)) {
        writer.writeStartElement(u"furtherSession"_s);
        writeSession(writer, further);
        writer.writeEndElement();
    }
    if (!window.bridges.isEmpty()) {
        writer.writeStartElement(u"bridges"_s);
        for (const StoredBridge &bridge : window.bridges) {
            writer.writeEmptyElement(u"bridge"_s);
            writer.writeAttribute(u"from"_s, QString::number(bridge.from));
            writer.writeAttribute(u"to"_s, QString::number(bridge.to));
            writer.writeAttribute(u"direction"_s, identifier(bridge.direction));
        }
        writer.writeEndElement();
    }

    writer.writeEndElement();
    writer.writeEndDocument();
    // Characters XML cannot carry (control codes in a text) are left out by
    // the writer; the rest of the document stands.
    return QString::fromUtf8(xml);
}

QString ConfigStore::buildXml(const Settings &settings, const QDateTime &saved)
{
    return buildXml(StoredWindow{{{{}, settings}}, {}}, saved);
}

std::optional<QString> ConfigStore::save(const QString &path, const StoredWindow &window, const QDateTime &saved)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The new text goes to a temporary file beside the old one and replaces it
    // only when complete: a full disk or a crash leaves the old file as it was.
    QSaveFile file(path);
    // Unbuffered, because a buffered write that the disk cuts short is
    // committed as if complete; unbuffered, it shows as a short count.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (const auto failure = writeFully(file, buildXml(window, saved).toUtf8())) {
        file.cancelWriting();
        return failure;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
