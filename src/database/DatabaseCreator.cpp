/*
 * Builds a new database by running SQL scripts compiled into the program, either into an SQLite
 * file it makes itself or into a server database that holds no tables. The file goes through the
 * plain SQLite calls and the server through a kit session, and both ways read their scripts before
 * they connect. RunCreateDatabase picks one of the two from the command line argument. The schema
 * script is also the source from which single view statements are cut, while the timesheet query,
 * which needs parameters, is put together in code.
 */
#include "database/DatabaseCreator.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "kit/data/Connection.h"
#include "kit/data/DbError.h"
#include "kit/data/SqlDialect.h"
#include "kit/data/SqlSyntax.h"
#include "kit/data/TextCompare.h"
#include "kit/data/pg/PgSchema.h"
#include "kit/data/pg/PgSession.h"

#include <sqlite3.h>

// The scripts are compiled into the static core library; naming its
// resource initialiser makes the linker keep them in every program.
static void initScripts()
{
    // The static local runs the lambda on the first call only, so each function that reads a
    // script can call this without keeping track.
    static const bool done = [] {
        // Q_INIT_RESOURCE does not work inside a namespace, so this function has to stay outside
        // the anonymous one below.
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

bool readResource(const QString& name, QByteArray* text, QString* error)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(name, f.errorString());
        return false;
    }
    *text = f.readAll();
    return true;
}

// `sql` may hold many statements; SQLite runs them in order and stops at the first that fails.
// `error` is written only on failure.
bool exec(sqlite3* db, const QByteArray& sql, QString* error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    // SQLite allocates the message and the caller must free it with sqlite3_free, which accepts
    // null.
    sqlite3_free(message);
    return false;
}

// Runs the scripts inside one transaction on a freshly created, empty file.
bool fillDatabase(const QString& path, bool demo, QString* error)
{
    initScripts();
    QByteArray schema, demoData;
    if (!readResource(QStringLiteral(":/database/schema.sql"), &schema, error))
        return false;
    if (demo && !readResource(QStringLiteral(":/database/demo.sql"), &demoData, error))
        return false;

    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A failed open usually still yields a handle, which carries the message and must be closed.
    // It is null only when SQLite had no memory for it; then the text comes from the code.
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    // The chain stops at the first failure, so `error` holds that statement's message. Without
    // `demo` its part counts as done. SQLite keeps table and view creation inside the transaction,
    // so a late failure undoes the schema too.
    bool ok = exec(db, "BEGIN;", error) && exec(db, schema, error) && (!demo || exec(db, demoData, error)) &&
        exec(db, "COMMIT;", error);
    // The result is ignored on purpose: the message of the failed statement must stay in `error`.
    if (!ok)
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    // A refused close leaves the handle usable, so its message can still be read. The `ok` test
    // keeps an earlier error from being overwritten.
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        ok = false;
    }
    return ok;
}

} // namespace

QString SchemaViewSql(const QString& view)
{
    initScripts();
    QByteArray schema;
    QString error;
    if (!readResource(QStringLiteral(":/database/schema.sql"), &schema, &error))
        throw kit::DbError(error);
    // The script must write this head with single spaces; only letter case may differ. The closing
    // " AS" keeps a name from matching a longer one, so PayReport does not find a view called
    // PayReport2.
    const QString head = QStringLiteral("CREATE VIEW ") + view + QStringLiteral(" AS");
    for (const QString& statement : kit::sqlsyntax::splitStatements(QString::fromUtf8(schema))) {
        // Comments before the statement belong to it.
        QString body = statement.trimmed();
        while (body.startsWith(QLatin1String("--")))
            body = body.mid(body.indexOf(QLatin1Char('\n')) + 1).trimmed();
        if (body.startsWith(head, Qt::CaseInsensitive))
            return body;
    }
    return QString();
}

bool CreateDatabaseFile(const QString& path, bool demo, QString* error)
{
    QString dummy;
    QString* err = error ? error : &dummy;
    err->clear();
    if (path.isEmpty()) {
        *err = QStringLiteral("No database file name given");
        return false;
    }
    // Made exclusively here, so an existing file (a database or anything
    // else) is refused and never opened, let alone changed or removed.
    QFile file(path);
    // NewOnly makes the open itself fail if the file appears after the first test.
    if (QFileInfo::exists(path) || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(path))
            *err = QStringLiteral("The file %1 already exists").arg(path);
        else
            *err = QStringLiteral("Cannot create the file %1: %2").arg(path, file.errorString());
        return false;
    }
    // SQLite opens the file again by its path and takes a file of length zero as an empty
    // database.
    file.close();

    if (fillDatabase(path, demo, err))
        return true;
    // Only a file made by this very call gets this far, so nobody else's data is removed.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    return false;
}

namespace {
// information_schema.tables lists views as well, so a schema with only views is not empty here.
// Other schemas of the database are not counted.
qlonglong serverTableCount(kit::pg::PgSession& session)
{
    return session
        .scalar(QStringLiteral(
            "select count(*) from information_schema.tables where table_schema = current_schema()"))
        .toLongLong();
}
} // namespace

// False means either that tables exist or that the question failed. Only a failure writes `error`,
// and it is not cleared first, so a caller who must tell the two apart passes in an empty string.
bool ServerDatabaseIsEmpty(const QString& address, QString* error)
{
    try {
        kit::pg::PgSession session;
        session.open(address);
        return serverTableCount(session) == 0;
    } catch (const kit::DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

bool CreateServerDatabase(const QString& address, bool demo, QString* error, const QString& password)
{
    QString dummy;
    QString* err = error ? error : &dummy;
    err->clear();
    initScripts();
    QByteArray schema, demoData;
    if (!readResource(QStringLiteral(":/database/schema.sql"), &schema, err))
        return false;
    if (demo && !readResource(QStringLiteral(":/database/demo.sql"), &demoData, err))
        return false;
    try {
        kit::pg::PgSession session;
        session.open(address, password);
        if (serverTableCount(session) != 0) {
            *err = QStringLiteral("The database %1 on %2 already holds tables")
                       .arg(session.database(), session.host());
            return false;
        }
        QStringList scripts {QString::fromUtf8(schema)};
        if (demo)
            scripts << QString::fromUtf8(demoData);
        kit::SqlDialect dialect;
        kit::pg::schema::create(session, dialect, scripts, kit::text::locale());
        return true;
    } catch (const kit::DbError& e) {
        *err = e.message();
        return false;
    }
}

int RunCreateDatabase(const QStringList& args)
{
    QTextStream err(stderr);
    QString path;
    bool demo = false;
    bool usage = args.isEmpty() || args.first() != QLatin1String("--create-database");
    // The option and the name may come in either order. A second name or an unknown option gives
    // the usage text: "a.db b.db" is refused, "--demo a.db" is accepted.
    for (qsizetype i = 1; i < args.size() && !usage; ++i) {
        if (args[i] == QLatin1String("--demo"))
            demo = true;
        else if (path.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            path = args[i];
        else
            usage = true;
    }
    if (usage || path.isEmpty()) {
        err << "Usage: tervane --create-database FILE [--demo]\n";
        return 1;
    }
    QString error;
    const bool server = kit::Connection::isServerAddress(path);
    if (!(server ? CreateServerDatabase(path, demo, &error) : CreateDatabaseFile(path, demo, &error))) {
        err << "Cannot create the database: " << error << "\n";
        return 1;
    }
    return 0;
}

QString tabelViewSql()
{
    // Hours of the month's rows, by day; every person appears, with or
    // without rows. The parameters are read once, in `per`.
    QStringList lines;
    // The outer select lets the condition line use result names such as ext5, which a where clause
    // beside the sums could not.
    lines << QStringLiteral("select * from (") << QStringLiteral("select p.FIO as FIO,");
    // arg() fills both markers: day 3 gives "iif(d.Day = 3, d.Hours, null)" as ext3. Null instead
    // of 0 keeps a day without rows empty.
    for (int day = 1; day <= 31; ++day)
        lines << QStringLiteral("cast(sum(iif(d.Day = %1, d.Hours, null)) as real) as ext%1,").arg(day);
    // The month is tested inside the joined select. Tested after the left join, it would drop the
    // persons without rows.
    lines << QStringLiteral("cast(sum(d.Hours) as real) as extSum,")
          << QStringLiteral("p.ID_Person as ID_Person") << QStringLiteral("from Persons p")
          << QStringLiteral("left join (select t.IPerson as IPerson,")
          << QStringLiteral("cast(strftime('%d', t.NDate) as integer) as Day, t.Hours as Hours")
          << QStringLiteral("from Tabel t,")
          << QStringLiteral("(select cast(:mon as integer) as m, cast(:year as integer) as y) per")
          << QStringLiteral("where cast(strftime('%m', t.NDate) as integer) = per.m")
          << QStringLiteral("and cast(strftime('%Y', t.NDate) as integer) = per.y) d")
          << QStringLiteral("on d.IPerson = p.ID_Person") << QStringLiteral("group by p.ID_Person")
          << QStringLiteral(") TabelView") << QStringLiteral("where") << QStringLiteral("1=1")
          << QStringLiteral("order by FIO;");
    return lines.join(QLatin1Char('\n'));
}
