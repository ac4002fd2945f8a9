#pragma once
// The program's log: errors that are deliberately not shown to the user
// (a best-effort step that may fail) still leave their text here, so that
// nothing goes missing without a word.

#include <QString>
#include <QStringList>

namespace kit {

// Where the log is appended; empty (the default) keeps it in memory and on
// the debug output only.
void setLogFile(const QString& path);
QString logFile();

// Appends one line "<time> <where>: <message>".
void logError(const QString& where, const QString& message);

// The lines written in this run (the newest last, at most a few hundred):
// what tests read back.
QStringList recentLogLines();
void clearRecentLogLines();

} // namespace kit
