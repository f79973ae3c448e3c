// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>

#include <QStringList>

class QTranslator;

// The language the program speaks. The window's and the status lines' source texts are the
// original Chinese and the command line's are English; each language has one translation file
// that carries every text into it (vexilo_zh_CN.qm, vexilo_en.qm), so exactly one is loaded.
enum class Language { chinese, english };

// The language for the user's languages, most wanted first (QLocale::uiLanguages(), which
// follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG): the first that is Chinese (zh, any country
// or script) or English decides; with neither, English.
Language chosenLanguage(const QStringList& uiLanguages);

// The translation files beside the program: in the data folder, the same place relative to
// the program in the build tree, in an installation and under a DESTDIR. Needs an
// application object.
std::filesystem::path installedTranslationsFolder();

// Loads language's translation from folder and installs it in the application, which owns
// it. Returns it, or null when it could not be loaded: then the source texts show. Needs an
// application object.
QTranslator* installTranslation(Language language, const std::filesystem::path& folder);

// Qt's own texts in language (its choosers, its message boxes' buttons), from folder: under
// Chinese Qt's qtbase_zh_CN.qm, which Debian's qt6-translations-l10n installs; under English
// Qt's source texts serve. Installs it in the application, which owns it, and returns it; null
// when there is none to install or it could not be loaded.
QTranslator* installQtTranslation(Language language, const std::filesystem::path& folder);

// Where Qt keeps its own translations (QLibraryInfo::TranslationsPath).
std::filesystem::path qtTranslationsFolder();

// Installs the translation of the system's language from the installed folder, and Qt's own
// beside it. Call right after making the application object.
void speakUsersLanguage();
