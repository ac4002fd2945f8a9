/*
 * Lets a test keep a database, change it, compare its contents as text and put it back, with
 * dialogs answered along the way. dump, keepCopy and restore each branch on the kind of
 * connection: SQLite uses a copy file that is attached for the restore, a server uses a schema
 * named kept beside the tables. keepCopy has to succeed before restore is called. Restoring
 * replaces rows only, so the tables must still have the columns they had when the copy was made.
 */
#pragma once
// What the rights matrix needs besides the program fixture: a dialog
// service that says yes to every question, a dump of every table, putting a
// database back to a kept copy without closing it, and the rights strings.

#include <kit/data/Connection.h>
#include <kit/data/pg/PgSession.h>
#include <kit/ui/ScriptedDialogs.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace matrix {

// The rights strings a role is tried with.
inline const QStringList& rightsStrings()
{
    static const QStringList all {QString(),
                                  QStringLiteral("R"),
                                  QStringLiteral("RE"),
                                  QStringLiteral("RA"),
                                  QStringLiteral("RD"),
                                  QStringLiteral("READ")};
    return all;
}

// What the program makes of a stored string: nothing without "R".
inline QString effective(const QString& rights)
{
    return rights.contains(QLatin1Char('R')) ? rights : QString();
}

// Questions (delete this row?) are answered yes, OK boxes OK, everything
// is recorded.
class YesDialogs : public kit::ScriptedDialogs {
public:
    int messageBox(const QString& text, const QString& caption, int flags) override
    {
        // The mask leaves the button set alone, without the other flags. The answer has to be
        // given before the base class handles the box.
        switch (flags & kit::MB_TYPEMASK) {
        case kit::MB_YESNO:
        case kit::MB_YESNOCANCEL:
            answerMessageBox(kit::IDYES);
            break;
        case kit::MB_OKCANCEL:
            answerMessageBox(kit::IDOK);
            break;
        case kit::MB_RETRYCANCEL:
            // Cancel, because Retry could bring the same box up again without end.
            answerMessageBox(kit::IDCANCEL);
            break;
        default:
            break;
        }
        return ScriptedDialogs::messageBox(text, caption, flags);
    }

    int boxesWith(const QString& text) const
    {
        int n = 0;
        // Counts boxes whose whole text is equal, not those that merely contain it.
        for (const kit::DialogCall& c : messageBoxes())
            n += c.text == text ? 1 : 0;
        return n;
    }
};

inline QStringList tableNames(const QSqlDatabase& db, const QString& schema = QStringLiteral("main"))
{
    QStringList names;
    QSqlQuery q(db);
    // SQLite lists its own sqlite_sequence table here once a table uses AUTOINCREMENT, so the key
    // counters are dumped and restored along with the other rows.
    q.exec(
        QStringLiteral("select name from %1.sqlite_master where type = 'table' order by name;").arg(schema));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// --- the same on a server: the kept copy is a schema beside the tables -------

inline QString serverName(const QString& name)
{
    // Quoting keeps the case of a name, and a quote inside it is doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
        QLatin1Char('"');
}

inline QStringList serverTables(kit::pg::PgSession& s, const QString& schema = QString())
{
    // Relation kind r means ordinary tables, so views and sequences stay out. Without a schema the
    // current one is searched, which does not include the kept copy.
    kit::pg::PgResult r =
        s.exec(QStringLiteral(
                   "select relname from pg_class where relkind = 'r' and relnamespace = %1 order by relname")
                   .arg(schema.isEmpty() ? QStringLiteral("current_schema()::regnamespace")
                                         : QStringLiteral("'%1'::regnamespace").arg(schema)));
    QStringList names;
    for (int i = 0; i < r.rowCount(); ++i)
        names << r.value(i, 0).toString();
    return names;
}

inline QString serverDump(kit::pg::PgSession& s)
{
    QString out;
    for (const QString& t : serverTables(s)) {
        out += QStringLiteral("== %1\n").arg(t);
        // Ordered by the first column, since the server promises no row order by itself.
        kit::pg::PgResult r = s.exec(QStringLiteral("select * from %1 order by 1").arg(serverName(t)));
        for (int row = 0; row < r.rowCount(); ++row) {
            for (int c = 0; c < r.columnCount(); ++c) {
                const QVariant v = r.value(row, c);
                // Null has its own mark, so it differs from an empty string, and the type name
                // keeps the number 1 apart from the text "1".
                out += r.isNull(row, c) ? QStringLiteral("<null>")
                                        : QStringLiteral("%1:%2").arg(v.typeName(), v.toString());
                out += QLatin1Char('|');
            }
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// Drops an earlier copy first, so there is one at a time. The copied tables carry rows and column
// types but no keys or defaults, which is enough for copying the rows back.
inline void serverKeep(kit::pg::PgSession& s)
{
    QStringList script {QStringLiteral("drop schema if exists kept cascade"),
                        QStringLiteral("create schema kept")};
    for (const QString& t : serverTables(s))
        script << QStringLiteral("create table kept.%1 as table %1").arg(serverName(t));
    // Each key counter as it stands, handed out or not.
    script << QStringLiteral("create table kept.sequences (name text, last_value bigint, is_called boolean)");
    // Both fields of a sequence are needed: with last_value 1 the next key is 1 while is_called is
    // false, and 2 once it is true.
    kit::pg::PgResult seqs = s.exec(QStringLiteral("select relname from pg_class where relkind = 'S' and "
                                                   "relnamespace = current_schema()::regnamespace"));
    for (int i = 0; i < seqs.rowCount(); ++i)
        script << QStringLiteral("insert into kept.sequences select %1, last_value, is_called from %2")
                      .arg(QLatin1Char('\'') + seqs.value(i, 0).toString() + QLatin1Char('\''),
                           serverName(seqs.value(i, 0).toString()));
    s.execScript(script);
}

// Deletes and refills the tables in one transaction and turns a database error into the returned
// message; an empty result means success. A table created after the copy was made is not in the
// list and keeps its rows.
inline QString serverRestore(kit::pg::PgSession& s)
{
    try {
        s.transaction([&] {
            QStringList script;
            for (const QString& t : serverTables(s, QStringLiteral("kept"))) {
                // This table holds the counters and has no counterpart among the program's tables;
                // it is read after the loop.
                if (t == QLatin1String("sequences"))
                    continue;
                script << QStringLiteral("delete from %1").arg(serverName(t))
                       << QStringLiteral("insert into %1 select * from kept.%1").arg(serverName(t));
            }
            // setval reads its name argument as an identifier and would fold unquoted capitals to
            // lower case, hence quote_ident.
            script << QStringLiteral(
                "select setval(quote_ident(name), last_value, is_called) from kept.sequences");
            s.execScript(script);
        });
    } catch (const kit::DbError& e) {
        return e.message();
    }
    return QString();
}

// Every row of every table, in a fixed order, with each value's type.
inline QString dump(kit::Connection& conn)
{
    if (conn.isServer())
        return serverDump(*conn.serverSession());
    const QSqlDatabase db = conn.database();
    QString out;
    for (const QString& t : tableNames(db)) {
        out += QStringLiteral("== %1\n").arg(t);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // A table made WITHOUT ROWID has no rowid to sort by, so the first query fails and the
        // second reads it without an order clause.
        if (!q.exec(QStringLiteral("select * from \"%1\" order by rowid;").arg(t)))
            q.exec(QStringLiteral("select * from \"%1\";").arg(t));
        while (q.next()) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i) {
                const QVariant v = q.value(i);
                out += v.isNull() ? QStringLiteral("<null>")
                                  : QStringLiteral("%1:%2").arg(v.typeName(), v.toString());
                out += QLatin1Char('|');
            }
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// A copy of the database as it is now.
inline bool keepCopy(kit::Connection& conn, const QString& path)
{
    if (conn.isServer()) {
        serverKeep(*conn.serverSession());
        return true;
    }
    // SQLite refuses this inside an open transaction, or when the target file exists and is not
    // empty. The path stands in a string literal, so its single quotes are doubled.
    QSqlQuery q(conn.database());
    return q.exec(QStringLiteral("vacuum into '%1';")
                      .arg(QString(path).replace(QLatin1Char('\''), QStringLiteral("''"))));
}

// Every table's rows (and the key counters) back as in the copy, on the open
// connection; empty when done, else the error.
inline QString restore(kit::Connection& conn, const QString& copyPath)
{
    if (conn.isServer())
        return serverRestore(*conn.serverSession());
    const QSqlDatabase db = conn.database();
    QSqlQuery q(db);
    // Throws the error text with the statement, so the first failure skips the remaining steps and
    // reaches the handler below.
    auto run = [&](const QString& sql) {
        if (!q.exec(sql))
            throw q.lastError().text() + QStringLiteral(" in ") + sql;
    };
    try {
        QSqlQuery attach(db);
        attach.prepare(QStringLiteral("attach database ? as kept;"));
        attach.addBindValue(copyPath);
        // Nothing has been started yet, so there is nothing to roll back or detach.
        if (!attach.exec())
            return attach.lastError().text();
        run(QStringLiteral("begin;"));
        for (const QString& t : tableNames(db, QStringLiteral("kept"))) {
            run(QStringLiteral("delete from main.\"%1\";").arg(t));
            run(QStringLiteral("insert into main.\"%1\" select * from kept.\"%1\";").arg(t));
        }
        // The transaction has read from the attached copy, which cannot be detached until it ends.
        run(QStringLiteral("commit;"));
        run(QStringLiteral("detach database kept;"));
    } catch (const QString& e) {
        // Same order as above: end the transaction, then detach, so that a later restore can
        // attach under the same name. The results are ignored because the first error is the one
        // to report.
        q.exec(QStringLiteral("rollback;"));
        q.exec(QStringLiteral("detach database kept;"));
        return e;
    }
    return QString();
}

} // namespace matrix
