#pragma once
// Moving a firm's data between an SQLite file and a PostgreSQL database:
// the target gets the program's schema and then every table's rows with
// their keys, checked before anything is kept.

#include <QList>
#include <QLocale>
#include <QString>

#include <functional>

namespace kit::pg {
class PgSession;
}

struct DatabaseCopyOptions {
    // The language of the server's text collation; PivotView's labels follow
    // the open language file, as in the upgrade.
    QLocale locale;
    // After each table, inside the target's transaction.
    std::function<void(const QString& table, qint64 rows)> progress;
};

// A server target's last step, after every check and inside its
// transaction (the roles and grants of the copied rights); a throw undoes
// the copy.
using DatabaseCopyLastStep = std::function<void(kit::pg::PgSession& target)>;

struct DatabaseCopyResult {
    struct Table {
        QString name;
        qint64 rows = 0;
    };
    QList<Table> tables; // in the order they were copied
    qint64 rows = 0;
};

// from and to: a file's path, or a server's address ("postgresql://user@host/db"
// or libpq's "host=... dbname=..." words); one of each. A file target must
// not exist, a server target must hold no tables; the source must be of the
// program's version and schema. Everything on the target happens in one
// transaction, which commits only when every table's row count and every
// money column's sum (to the cent) equal the source's: on any failure the
// server database is left empty and no file is made. Throws kit::DbError
// with the reason (naming the table and column where one is at fault).
DatabaseCopyResult CopyDatabase(const QString& from, const QString& to,
                                const DatabaseCopyOptions& options = {},
                                const DatabaseCopyLastStep& lastStep = {});
