#pragma once

#include <QString>

// The interface language. Chinese is the language the program is written in;
// "en" installs the English translation. Qt's own dialogs follow the same
// choice. Screens take their texts when they are built, so a change shows in
// full after the program starts again.
namespace Language {

inline constexpr QStringView chinese = u"zh";
inline constexpr QStringView english = u"en";

// Replaces the translations installed by an earlier call. Returns false when
// the program's translation for `language` could not be loaded.
bool apply(const QString &language);

// The language applied last; Chinese before any.
QString current();

// The program's text `source` of `context` in `language`, whichever language
// is applied; the source itself where no translation has it.
QString translate(const QString &language, const char *context, const char *source);

} // namespace Language
