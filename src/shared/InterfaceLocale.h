#pragma once
// The locale that dates and times on screen are written in.

#include <QLocale>
#include <QString>

// The system's locale; when the system has none of its own (C or POSIX),
// the interface language's (LanguageName: "Russian" gives QLocale(Russian)).
QLocale InterfaceLocale();
// The same choice for given system locale and language name.
QLocale InterfaceLocaleFor(const QLocale& system, const QString& languageName);
