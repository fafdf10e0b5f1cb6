#include "session/stored_settings.h"

#include "session/session_schema.h"

StoredSettings StoredSettings::of(const AppState &session)
{
    StoredSettings settings;
    settings.dark = session.dark;
    settings.serial = session.serial;
    settings.quickCommands = session.quickCommands;
    settings.autoReplies = session.autoReplies;
    for (const ConfigSchema::Table<AppState> table : ConfigSchema::sessionTables) {
        for (const ConfigSchema::Attribute<AppState> &attribute : table)
            std::visit(
                [&](auto member) {
                    using Field = std::remove_cvref_t<decltype(session.*member)>;
                    settings.scalars.emplace_back(std::in_place_type<Field>, session.*member);
                },
                attribute.member);
    }
    return settings;
}

void StoredSettings::restoreInto(AppState &session) const
{
    session.dark = dark;
    session.serial = serial;
    session.quickCommands = quickCommands;
    session.autoReplies = autoReplies;
    auto value = scalars.cbegin();
    for (const ConfigSchema::Table<AppState> table : ConfigSchema::sessionTables) {
        for (const ConfigSchema::Attribute<AppState> &attribute : table) {
            std::visit(
                [&](auto member) {
                    using Field = std::remove_cvref_t<decltype(session.*member)>;
                    session.*member = std::get<Field>(*value++);
                },
                attribute.member);
        }
    }
}
