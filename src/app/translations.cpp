// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "base/path_text.h"

// Picks Chinese or English from the system's language list and installs the matching translators
// in the application object. speakUsersLanguage runs the whole sequence; the other functions take
// their folder or language list as arguments or look up one folder. A translation that fails to
// load stops nothing, and the source texts show instead.
Language chosenLanguage(const QStringList& uiLanguages)
{
    for (const QString& name : uiLanguages) {
        // QLocale parses the name, so zh_CN and zh-Hant-TW both count as Chinese. For fr-FR,
        // en-GB, zh-CN, French is passed over and English decides before Chinese is reached.
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Chinese) {
            return Language::chinese;
        }
        if (language == QLocale::English) {
            return Language::english;
        }
    }
    return Language::english;
}

std::filesystem::path installedTranslationsFolder()
{
    const std::filesystem::path program =
        pathOf(textOfQtPath(QCoreApplication::applicationDirPath()));
    // Normalizing is purely textual: it folds any ".." without looking at the disk or resolving
    // links.
    return (program / VEXILO_DATA_FROM_PROGRAM / "translations").lexically_normal();
}

QTranslator* installTranslation(Language language, const std::filesystem::path& folder)
{
    auto* own = new QTranslator(QCoreApplication::instance());
    const QString name = language == Language::chinese ? QStringLiteral("vexilo_zh_CN")
                                                       : QStringLiteral("vexilo_en");
    // Installing is tried only after a successful load; on either failure the translator is
    // deleted here, so a null result leaves the caller nothing to free.
    if (!own->load(name, qtPathOf(textOf(folder))) || !QCoreApplication::installTranslator(own)) {
        delete own;
        return nullptr;
    }
    return own;
}

QTranslator* installQtTranslation(Language language, const std::filesystem::path& folder)
{
    if (language != Language::chinese) {
        return nullptr;
    }
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(QStringLiteral("qtbase_zh_CN"), qtPathOf(textOf(folder))) ||
        !QCoreApplication::installTranslator(qt)) {
        delete qt;
        return nullptr;
    }
    return qt;
}

std::filesystem::path qtTranslationsFolder()
{
    return pathOf(textOfQtPath(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}

void speakUsersLanguage()
{
    const Language language = chosenLanguage(QLocale::system().uiLanguages());
    // Qt's first, so that the program's own translation, installed last, is asked first.
    installQtTranslation(language, qtTranslationsFolder());
    installTranslation(language, installedTranslationsFolder());
}
