#pragma once
#include <QString>

#include <functional>

namespace kit {

class Connection;

// A consistent copy of a database file made with the engine's online backup
// while the database stays in use, checked before it counts as made.
class Backup {
public:
    // Pages copied so far and in all; false stops the copy.
    using Progress = std::function<bool(int done, int total)>;

    // Copies the database open on source into target. The copy is written
    // beside target under another name, checked with "pragma
    // integrity_check" and only then put in target's place, so a failure
    // never leaves a half copy nor spoils a file that was there. Throws
    // DbError with the reason (a locked database: DbBusyError, after
    // source's busy handling). False when progress stopped it.
    static bool copy(Connection& source, const QString& target, const Progress& progress = {});
    // The same from a database file that nothing has open (command line).
    static bool copyFile(const QString& sourcePath, const QString& target, const Progress& progress = {});

    // Runs "pragma integrity_check" on the file; empty when it is sound,
    // else what the engine found.
    static QString check(const QString& path);

    // Pages per step: a few megabytes, so a progress bar moves and another
    // copy of the program is never kept waiting for long.
    static constexpr int PagesPerStep = 1024;
};

} // namespace kit
