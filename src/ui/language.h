#pragma once

#include <QString>
#include <QStringList>

// The interface language. Chinese is the language the program is written in;
// "en" installs the English translation. Qt's own dialogs follow the same
// choice. Screens take their texts when they are built, so a change shows in
// full after the program starts again.
namespace Language {

inline constexpr QStringView chinese = u"zh";
inline constexpr QStringView english = u"en";

// The language of a start before the user has chosen one: Chinese when the
// first of the user's preferred languages (QLocale::uiLanguages(), "zh-CN",
// "en-US") is a Chinese one, else English.
QString forUiLanguages(const QStringList &languages);

// Replaces the translations installed by an earlier call; an empty
// `language` follows the system's locale. Returns false when the program's
// translation for the language could not be loaded.
bool apply(const QString &language);

// The language applied last; Chinese before any.
QString current();

// The program's text `source` of `context` in `language`, whichever language
// is applied; the source itself where no translation has it.
QString translate(const QString &language, const char *context, const char *source);

} // namespace Language
