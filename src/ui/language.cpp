#include "ui/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Marks the translators this module installed, so the next call finds them.
constexpr char installedName[] = "quorvix-language";

QString applied = Language::chinese.toString();

void removeInstalled()
{
    for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>(
             QString::fromLatin1(installedName), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

bool install(const QLocale &locale, const QString &fileName, const QString &folder)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    translator->setObjectName(QString::fromLatin1(installedName));
    if (!translator->load(locale, fileName, QStringLiteral("_"), folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace

QString Language::forUiLanguages(const QStringList &languages)
{
    const QString first = languages.value(0);
    const bool isChinese = first == chinese || first.startsWith(u"zh-") || first.startsWith(u"zh_");
    return isChinese ? chinese.toString() : english.toString();
}

bool Language::apply(const QString &language)
{
    removeInstalled();
    const QString chosen = language.isEmpty() ? forUiLanguages(QLocale::system().uiLanguages()) : language;
    const bool toEnglish = chosen == english;
    applied = toEnglish ? english.toString() : chinese.toString();
    const QLocale locale = toEnglish ? QLocale(QLocale::English, QLocale::UnitedStates)
                                     : QLocale(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(locale);
    // Qt's own texts (file dialogs, context menus) come from the system's
    // translations when they are installed; without them they stay English.
    install(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return !toEnglish || install(locale, QStringLiteral("quorvix"), QStringLiteral(":/i18n"));
}

QString Language::current()
{
    return applied;
}

QString Language::translate(const QString &language, const char *context, const char *source)
{
    QTranslator translator;
    const QString translated =
        language == english && translator.load(QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("quorvix"),
                                               QStringLiteral("_"), QStringLiteral(":/i18n"))
            ? translator.translate(context, source)
            : QString();
    return translated.isEmpty() ? QString::fromUtf8(source) : translated;
}
