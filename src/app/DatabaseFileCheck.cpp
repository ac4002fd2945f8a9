/*
 * Sorts the state of a database file into one kind and turns that kind into text for the user.
 * Plain file tests come first, then SQLite's own check over a read-only connection, then the test
 * for write access; the first problem found decides the result. DatabaseFileMessage is empty for a
 * read-only file as well as a good one, so a caller that cares about the difference has to ask
 * ReadOnlyDatabaseMessage for the notice.
 */
#include "app/DatabaseFileCheck.h"

#include "kit/data/Connection.h"
#include "shared/Translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

// Closes the connection on every way out of the check. SQLite can hand back a handle even when the
// open failed, and that one needs closing too. Statements must be finalized before this runs,
// because sqlite3_close refuses while one is still alive.
struct Handle {
    sqlite3* db = nullptr;
    ~Handle()
    {
        if (db)
            sqlite3_close(db);
    }
};

DatabaseFileCheck::Kind kindOf(int rc)
{
    // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and
    // 267 & 0xff is 11, which is SQLITE_CORRUPT.
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        return DatabaseFileCheck::Kind::NotADatabase;
    case SQLITE_CORRUPT:
        return DatabaseFileCheck::Kind::Damaged;
    default:
        return DatabaseFileCheck::Kind::CannotOpen;
    }
}

} // namespace

DatabaseFileCheck CheckDatabaseFile(const QString& path)
{
    DatabaseFileCheck result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.kind = DatabaseFileCheck::Kind::Missing;
        return result;
    }
    // The engine would take an empty file for a new, empty database.
    if (info.isFile() && info.size() == 0) {
        result.kind = DatabaseFileCheck::Kind::Empty;
        return result;
    }
    // Read-only, so the check never writes (not even a journal).
    Handle h;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(h.db, kit::Connection::DefaultBusyWaitMs);
        sqlite3_stmt* st = nullptr;
        // The argument 1 stops the check at the first fault, so a single step yields either "ok"
        // or the text of that fault.
        rc = sqlite3_prepare_v2(h.db, "pragma quick_check(1);", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const QString answer =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                if (answer != QLatin1String("ok")) {
                    result.kind = DatabaseFileCheck::Kind::Damaged;
                    result.engineText = answer;
                }
                // A row means the check itself ran. Left as SQLITE_ROW, the code would be taken
                // for a failure further down.
                rc = SQLITE_OK;
            }
            sqlite3_finalize(st);
        }
    }
    if (result.kind != DatabaseFileCheck::Kind::Good)
        return result;
    if ((rc & 0xff) == SQLITE_BUSY)
        return result; // another copy holds it: the connection will ask
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        result.kind = kindOf(rc);
        // Without a handle there is no connection to ask for its message, so the text comes from
        // the code alone.
        result.engineText =
            h.db ? QString::fromUtf8(sqlite3_errmsg(h.db)) : QString::fromUtf8(sqlite3_errstr(rc));
        return result;
    }
    if (!kit::Connection::writableByMark(path))
        result.kind = DatabaseFileCheck::Kind::ReadOnly;
    return result;
}

QString DatabaseFileMessage(const DatabaseFileCheck& check, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Each kind that gets past the switch must set this key; a new kind needs its own case.
    const char* what = nullptr;
    switch (check.kind) {
    case DatabaseFileCheck::Kind::Good:
    case DatabaseFileCheck::Kind::ReadOnly:
        return QString();
    case DatabaseFileCheck::Kind::Missing:
        return TranslateFormat(QStringLiteral("TNS_NO_DB"), {shown});
    case DatabaseFileCheck::Kind::Empty:
        what = "TNS_DB_FILE_EMPTY";
        break;
    case DatabaseFileCheck::Kind::NotADatabase:
        what = "TNS_DB_FILE_NOT_DB";
        break;
    case DatabaseFileCheck::Kind::Damaged:
        what = "TNS_DB_FILE_DAMAGED";
        break;
    case DatabaseFileCheck::Kind::CannotOpen:
        what = "TNS_DB_FILE_CANNOT_OPEN";
        break;
    }
    // What is wrong, the engine's own words, what to do.
    QString text = TranslateFormat(QLatin1String(what), {shown});
    if (!check.engineText.isEmpty())
        text += QStringLiteral(" (") + check.engineText + QLatin1Char(')');
    return text + QLatin1Char(' ') + TranslateKey(QStringLiteral("TNS_DB_FILE_ADVICE"));
}

QString ReadOnlyDatabaseMessage(const QString& path)
{
    return TranslateFormat(QStringLiteral("TNS_DB_READ_ONLY"),
                           {QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())});
}
