/*
 * Chooses the locale for dates and times from the system's, or by language name when the system
 * has none.
 */
#include "shared/InterfaceLocale.h"

#include "shared/Translation.h"

QLocale InterfaceLocaleFor(const QLocale& system, const QString& languageName)
{
    if (system.language() != QLocale::C)
        return system;
    // The section names of Lang.ini are the languages' English names.
    for (int l = QLocale::AnyLanguage + 1; l <= QLocale::LastLanguage; ++l) {
        const auto language = static_cast<QLocale::Language>(l);
        if (language != QLocale::C &&
            QLocale::languageToString(language).compare(languageName, Qt::CaseInsensitive) == 0)
            return QLocale(language);
    }
    // No language has that name, so the C locale goes back unchanged.
    return system;
}

QLocale InterfaceLocale()
{
    return InterfaceLocaleFor(QLocale::system(), LanguageName);
}
