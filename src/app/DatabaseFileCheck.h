#pragma once
// What the start finds wrong with the database file, before anything reads it.

#include <QString>

struct DatabaseFileCheck {
    enum class Kind { Good, ReadOnly, Missing, Empty, NotADatabase, Damaged, CannotOpen };
    Kind kind = Kind::Good;
    QString engineText; // the engine's own words, where it had any

    // The program can start on it (perhaps read-only).
    bool usable() const { return kind == Kind::Good || kind == Kind::ReadOnly; }
};

// Looks at the file without changing it: present, not empty, a database that
// passes "pragma quick_check", writable. A file another copy holds locked
// past the wait counts as good: the connection asks about it.
DatabaseFileCheck CheckDatabaseFile(const QString& path);

// The one message for a file that cannot be used, in the interface language:
// the full path, what is wrong and what to do. Empty for a usable file.
QString DatabaseFileMessage(const DatabaseFileCheck& check, const QString& path);

// The one notice for a read-only file: it opens, changes cannot be saved.
QString ReadOnlyDatabaseMessage(const QString& path);
