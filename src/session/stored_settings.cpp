#include "session/stored_settings.h"

#include "session/session_schema.h"

StoredSettings StoredSettings::of(const AppState &session)
{
    StoredSettings settings;
    settings.dark = session.dark;
    settings.serial = session.serial;
    settings.quickCommands = session.quickCommands;
    settings.autoReplies = session.autoReplies;
    settings.sequences = session.sequences;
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
    session.sequences = sequences;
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

StoredSettings StoredSettings::keepingStored(const StoredSettings &stored, const StoredSettings &applied) const
{
    const auto pick = [](const auto &now, const auto &before, const auto &set) { return now == set ? before : now; };
    StoredSettings kept;
    kept.dark = pick(dark, stored.dark, applied.dark);
    kept.serial = pick(serial, stored.serial, applied.serial);
    kept.quickCommands = pick(quickCommands, stored.quickCommands, applied.quickCommands);
    kept.autoReplies = pick(autoReplies, stored.autoReplies, applied.autoReplies);
    kept.sequences = pick(sequences, stored.sequences, applied.sequences);
    for (std::size_t i = 0; i < scalars.size(); ++i)
        kept.scalars.push_back(pick(scalars[i], stored.scalars[i], applied.scalars[i]));
    return kept;
}
