#include "Connection.h"
#include "BackgroundRead.h"
#include "DataSetSupport.h"
#include "DbError.h"
#include "SqlDialect.h"
#include "TextCompare.h"
#include "pg/PgSchema.h"
#include "pg/PgSession.h"

#include "kit/log/Log.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>
#include <chrono>
#include <ctime>
#include <sqlite3.h>

namespace kit {

namespace {
// Not owned: the first connection made puts itself here, and its destructor clears the pointer so
// that it never dangles.
Connection* g_default = nullptr;

QString engineMessage(sqlite3* h)
{
    // The engine's text belongs to the handle and is overwritten by later calls on it, so it is
    // copied at once.
    return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("The database is not open.");
}

qint64 steadyMs()
{
    using namespace std::chrono;
    // A steady clock, so that setting the system time neither stretches nor cuts a wait for a
    // lock.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool isBusy(int rc)
{
    // The low byte holds the primary code and the rest the extended one: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xff is 5, which is SQLITE_BUSY.
    return (rc & 0xff) == SQLITE_BUSY;
}

// The engine's failure of rc as the kit's error: a busy one is told apart.
[[noreturn]] void throwEngine(sqlite3* h, int rc)
{
    if (isBusy(rc))
        throw DbBusyError(engineMessage(h));
    throw DbError(engineMessage(h));
}

// Binds named parameters (":name") of a prepared statement.
void bindParams(sqlite3_stmt* st, const QVariantMap& params);
} // namespace

void bindVariant(sqlite3_stmt* st, int idx, const QVariant& v);

namespace {
// Without TZ the C library looks at /etc/localtime again for every local date
// it converts, which costs more than reading the row. Naming the same file
// once keeps the zone and drops the lookups.
void settleTimeZone()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // A zone the user set in TZ wins; without the file the C library keeps its own default.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime"))) {
        // The leading colon marks the value as a file name, not a zone rule, and tzset() makes the
        // C library read it now.
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
}
} // namespace

// Qt keeps its SQL connections in one registry by name, so each object needs a unique name to
// coexist with others.
Connection::Connection(QObject* parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("kit-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    settleTimeZone();
    if (!g_default)
        g_default = this;
}

Connection::~Connection()
{
    close();
    if (g_default == this)
        g_default = nullptr;
}

Connection* Connection::defaultConnection()
{
    return g_default;
}
void Connection::setDefaultConnection(Connection* c)
{
    g_default = c;
}

void Connection::open()
{
    if (isOpen())
        return;
    if (isServer()) {
        openServer();
        return;
    }
    // Checked first because SQLite would otherwise create an empty database under a mistyped path.
    if (!QFileInfo::exists(m_path))
        throw DbError(QStringLiteral("The database file \"%1\" does not exist.").arg(m_path));
    openWithFlags(0);
}

void Connection::openOrCreate()
{
    if (isOpen())
        return;
    // A server's database is made by its administrator; the schema in it by
    // the database creator.
    if (isServer()) {
        openServer();
        return;
    }
    // With create set the read-only marks are not looked at: a file that does not exist yet would
    // count as not writable.
    openWithFlags(1);
}

void Connection::openServer()
{
    auto session = std::make_unique<pg::PgSession>();
    const QString password = m_password;
    m_password.clear();
    session->setLockTimeout(m_busyWaitMs);
    session->open(m_path, password);
    m_dialect = std::make_unique<SqlDialect>(pg::schema::readCatalogue(*session));
    // The collation the statements name for the user's text, on a database
    // whose tables came from elsewhere as well.
    try {
        if (session->scalar(QStringLiteral("select count(*) from pg_collation where collname = 'usertext'"))
                .toLongLong() == 0)
            session->execScript(SqlDialect::preludeStatements(text::locale()));
    } catch (const DbError& e) {
        // The open goes on: a statement that needs the collation fails with
        // its own message, which is shown then.
        logError(QStringLiteral("server collation"), e.message());
    }
    m_serverScripts.clear();
    m_serverLastId = 0;
    m_server = std::move(session);
    // A list read over a cursor of the session takes its rows in before
    // anything else runs there.
    m_server->setBeforeStatement([this] { BackgroundRead::drainAll(this); });
}

void Connection::setBusyWait(int ms)
{
    // On a file busyHandler reads this on every call, so a new value counts at once, even for a
    // wait in progress; a server session has to be told.
    m_busyWaitMs = ms;
    if (m_server)
        m_server->setLockTimeout(ms);
}

bool Connection::inTransaction() const
{
    if (m_server)
        return m_server->inTransaction();
    // A batch's reads are not a transaction anyone began.
    return m_handle && !sqlite3_get_autocommit(m_handle) && !m_batchOpen;
}

// Translating a script is done once per text. The returned reference lasts only until the cache is
// next changed, so a caller that runs statements should hold its own copy of the list, as exec
// does.
const QStringList& Connection::serverStatements(const QString& sql)
{
    auto it = m_serverScripts.constFind(sql);
    if (it != m_serverScripts.constEnd())
        return *it;
    // Keeps SQL with values written into it from growing the cache without end: past 4096 texts
    // all are dropped and translated again on demand.
    if (m_serverScripts.size() > 4096)
        m_serverScripts.clear();
    return *m_serverScripts.insert(sql, m_dialect->scriptToPostgres(sql));
}

namespace {
// The table an insert writes to, as the rewritten statement names it.
QString insertTarget(const QString& statement)
{
    // Expects the table name in double quotes right after "insert into"; other statements give an
    // empty string. Doubled quotes are undone, so "my""tab" yields my"tab.
    static const QRegularExpression re(QStringLiteral("^\\s*insert\\s+into\\s+\"((?:[^\"]|\"\")+)\""),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(statement);
    return m.hasMatch() ? m.captured(1).replace(QLatin1String("\"\""), QLatin1String("\"")) : QString();
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
        QLatin1Char('"');
}

// Another user's lock waited for in vain is the same "busy" as on a file.
template<typename F>
auto onServer(F&& f) -> decltype(f())
{
    // Only a lock timeout changes its type, so that runOperation sees it as busy and may ask for a
    // retry; other server errors pass through unchanged.
    try {
        return f();
    } catch (const pg::PgError& e) {
        if (e.kind() == pg::PgError::Kind::LockTimeout)
            throw DbBusyError(e.message());
        throw;
    }
}
} // namespace

pg::PgResult Connection::serverQuery(const QString& sql, const QVariantMap& params)
{
    const QString statement = m_dialect->toPostgres(sql);
    pg::PgResult result;
    // runOperation is outermost so that a retry sends the statement again and overwrites the
    // result.
    runOperation([&] { onServer([&] { result = m_server->exec(statement, params); }); });
    return result;
}

int Connection::serverExec(const QString& statement, const QVariantMap& params)
{
    // A savepoint outside a transaction begins one on a file, and its
    // release commits it; the server wants the transaction said.
    static const QRegularExpression savepointRe(
        QStringLiteral("^\\s*(savepoint|release(?:\\s+savepoint)?)\\s+\"?([^\"\\s;]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression endRe(
        QStringLiteral("^\\s*(commit|end|rollback)\\s*(transaction)?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch sp = savepointRe.match(statement);
    if (sp.hasMatch()) {
        const bool opening = sp.captured(1).compare(QLatin1String("savepoint"), Qt::CaseInsensitive) == 0;
        const QString name = sp.captured(2);
        return onServer([&] {
            if (opening && !m_server->inTransaction()) {
                m_server->begin();
                m_savepointBegan = name;
            }
            const int n = m_server->exec(statement, params).affectedRows();
            if (!opening && name.compare(m_savepointBegan, Qt::CaseInsensitive) == 0) {
                m_savepointBegan.clear();
                if (m_server->inTransaction())
                    m_server->commit();
            }
            return n;
        });
    }
    if (endRe.match(statement).hasMatch())
        m_savepointBegan.clear();
    return onServer([&] {
        // An insert into a table whose keys the server hands out reports
        // the key, so that lastInsertId() holds as on a file.
        const QString target = insertTarget(statement);
        if (!target.isEmpty() && !statement.contains(QLatin1String(" returning "), Qt::CaseInsensitive)) {
            const SqlCatalogue::Relation* rel = m_dialect->catalogue().relation(target);
            const SqlCatalogue::Column* key = nullptr;
            if (rel)
                for (const auto& col : rel->columns)
                    if (col.identity)
                        key = &col;
            // A row written with its key leaves the server's counter behind,
            // which a file's next key never is: the counter follows it.
            const int open = statement.indexOf(QLatin1Char('('));
            const int values = statement.indexOf(QLatin1String(" values"), 0, Qt::CaseInsensitive);
            const int select = statement.indexOf(QLatin1String(" select "), 0, Qt::CaseInsensitive);
            int listEnd = values >= 0 ? values : select;
            const bool listed = open >= 0 && (listEnd < 0 || open < listEnd);
            if (key &&
                (!listed ||
                 statement.mid(open, (listEnd < 0 ? statement.size() : listEnd) - open)
                     .contains(quoted(key->name), Qt::CaseInsensitive))) {
                const int n = m_server->exec(statement, params).affectedRows();
                m_server->exec(QStringLiteral("select setval(pg_get_serial_sequence(:t, :c), "
                                              "greatest((select max(%1) from %2), 1))")
                                   .arg(quoted(key->name), quoted(target)),
                               {{QStringLiteral("t"), quoted(target)}, {QStringLiteral("c"), key->name}});
                return n;
            }
            if (key) {
                QString st = statement.trimmed();
                while (st.endsWith(QLatin1Char(';')))
                    st.chop(1);
                const pg::PgResult r =
                    m_server->exec(st + QStringLiteral(" returning ") + quoted(key->name), params);
                if (r.rowCount() > 0)
                    m_serverLastId = r.value(r.rowCount() - 1, 0).toLongLong();
                return r.affectedRows();
            }
        }
        return m_server->exec(statement, params).affectedRows();
    });
}

void Connection::openWithFlags(int create)
{
    {
        // The block ends the life of db before close() may be called below: Qt wants no
        // QSqlDatabase copy left when a connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_path);
        // A file or folder marked read-only is opened so, for every user
        // (the engine alone would write where the system lets it).
        m_readOnly = !create && !writableByMark(m_path);
        if (m_readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            QString msg = db.lastError().text();
            // The error text is read first, then the copy is let go, so that the connection can be
            // removed from Qt's registry.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw DbError(msg);
        }
        // The handle stays the driver's property and lives as long as the Qt connection is open.
        // The type name is checked because the pointer inside the variant is cast blindly.
        QVariant h = db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            m_handle = *static_cast<sqlite3**>(h.data());
    }
    if (!m_handle) {
        close();
        throw DbError(QStringLiteral("The SQLite driver gives no engine handle."));
    }
    // The engine has one busy handler per connection, so this replaces the driver's timeout. It is
    // set before the first read below, which may already meet a lock.
    sqlite3_busy_handler(m_handle, &Connection::busyHandler, this);
    // Text compared and ordered as the user reads it, in every statement.
    registerTextCompare(m_handle);
    // A file that is not a database only shows itself on the first read.
    try {
        // m_handle is set by now, so scalar() finds the connection open and does not call open()
        // again.
        scalar(QStringLiteral("select count(*) from sqlite_master;"));
    } catch (...) {
        close();
        throw;
    }
    applySettings();
}

// Crash safety, chosen here once for every connection (README: "Several
// copies, power cuts and backups"): a rollback journal, which works on a network folder
// where the engine's write-ahead log cannot, and a full sync of every commit,
// so a committed change survives a power cut and an interrupted one is rolled
// back by the next opener.
void Connection::applySettings()
{
    for (const char* pragma : {"pragma journal_mode = delete;", "pragma synchronous = full;"}) {
        try {
            scalar(QString::fromLatin1(pragma));
        } catch (const DbError& e) {
            // A read-only file keeps what it has; the reads still work.
            logError(QStringLiteral("database settings"), e.message());
        }
    }
}

bool Connection::writableByMark(const QString& path)
{
    const QFileInfo file(path);
    // The journal goes next to the file, so the folder counts as well.
    const QFileInfo folder(file.absolutePath());
    // isWritable() asks for the current user, and an administrator passes it even on a file with
    // mode 444. The missing owner bit still makes such a file read-only.
    for (const QFileInfo& i : {file, folder})
        if (!i.isWritable() || !(i.permissions() & QFileDevice::WriteOwner))
            return false;
    return true;
}

bool Connection::isReadOnly() const
{
    if (m_server)
        return false;
    if (!m_handle)
        return false;
    // The engine is asked as well, because it falls back to read-only by itself when the system
    // denies writing.
    return m_readOnly || sqlite3_db_readonly(m_handle, "main") == 1;
}

// Called by the engine while a lock is in its way; count is the number of earlier calls for the
// same lock. Returning 1 makes it try again, 0 makes the statement fail with SQLITE_BUSY.
int Connection::busyHandler(void* self, int count)
{
    auto* c = static_cast<Connection*>(self);
    // After abandon() the statements still to come must not wait their full time again.
    if (c->m_givenUp) {
        c->m_busyTimedOut = true;
        return 0;
    }
    const qint64 now = steadyMs();
    // Inside an operation the wait is counted for the whole of it; a lone
    // statement waits for each lock of its own.
    if (c->m_busySince < 0 || (count == 0 && c->m_operationDepth == 0))
        c->m_busySince = now;
    // With 3000 ms allowed, an operation whose first wait began 2000 ms ago has 1000 ms left for
    // its next lock. Work done between the two locks counts too, since the start is not moved.
    const qint64 waited = now - c->m_busySince;
    if (waited >= c->m_busyWaitMs) {
        c->m_busyTimedOut = true;
        return 0;
    }
    // The cursor comes back when the operation ends (a lone raw statement
    // waits without it).
    if (!c->m_waitingShown && c->m_hooks.waiting && c->m_operationDepth > 0) {
        // Set before the call, so the hook is not called again on the next nap, even if it throws;
        // the Scope in runOperation takes it back.
        c->m_waitingShown = true;
        // An exception must not travel through the engine's C code that called this function.
        try {
            c->m_hooks.waiting(true);
        } catch (...) {
            // Called from inside the engine, which must not see an exception;
            // the wait goes on without its cursor.
            logError(QStringLiteral("busy cursor"), QStringLiteral("the hook failed"));
        }
    }
    // Short naps first: another copy's post takes milliseconds.
    const int nap = waited < 100 ? 10 : 50;
    // The last nap is cut to what is left: with 120 ms allowed and 100 waited, it lasts 20 ms
    // instead of 50.
    sqlite3_sleep(int(std::min<qint64>(nap, c->m_busyWaitMs - waited)));
    return 1;
}

void Connection::abandon(const QString& message)
{
    m_givenUp = true;
    ++m_abandoned;
    // Until control is back in the event loop: the rest of what the user
    // asked for gives up at once instead of waiting and asking again.
    QMetaObject::invokeMethod(
        this, [this] { m_givenUp = false; }, Qt::QueuedConnection);
    if (m_hooks.gaveUp)
        m_hooks.gaveUp();
    throw DbBusyError(message);
}

void Connection::runOperation(const std::function<void()>& op)
{
    if (m_operationDepth > 0) {
        op();
        return;
    }
    for (;;) {
        struct Scope {
            Connection* c;
            explicit Scope(Connection* conn)
                : c(conn)
            {
                ++c->m_operationDepth;
                c->m_busySince = -1;
                c->m_busyTimedOut = false;
            }
            ~Scope()
            {
                --c->m_operationDepth;
                c->m_busySince = -1;
                if (c->m_waitingShown) {
                    c->m_waitingShown = false;
                    if (c->m_hooks.waiting) {
                        try {
                            c->m_hooks.waiting(false);
                        } catch (...) {
                            // A destructor must not throw; only the cursor stays.
                        }
                    }
                }
            }
        };
        QString message;
        {
            Scope scope(this);
            try {
                op();
                return;
            } catch (const DbBusyError& e) {
                message = e.message();
            } catch (const DbError& e) {
                if (!busyFailed())
                    throw;
                message = e.message();
            }
        }
        logError(QStringLiteral("database busy"), message);
        if (m_givenUp || !m_hooks.askRetry || !m_hooks.askRetry())
            abandon(message);
    }
}

void Connection::writeTransaction(const std::function<void()>& fn)
{
    if (!isOpen())
        open();
    endReadBatch();
    // A list still coming in is read to its end before anything is written.
    BackgroundRead::drainAll(this);
    if (inTransaction()) {
        exec(QStringLiteral("savepoint kit_write;"));
        try {
            fn();
        } catch (...) {
            try {
                exec(QStringLiteral("rollback to kit_write;"));
                exec(QStringLiteral("release kit_write;"));
            } catch (...) {
                // The failure that got here is passed on and shown; this one
                // only goes to the log.
                logError(QStringLiteral("write transaction"),
                         QStringLiteral("rolling back the savepoint failed"));
            }
            throw;
        }
        exec(QStringLiteral("release kit_write;"));
        return;
    }
    runOperation([this, &fn] {
        exec(QStringLiteral("begin immediate;"));
        try {
            fn();
            exec(QStringLiteral("commit;"));
        } catch (...) {
            if (m_server) {
                try {
                    if (m_server->inTransaction())
                        m_server->rollback();
                } catch (...) {
                    // As above: the write's own failure is the one passed on.
                    logError(QStringLiteral("write transaction"), QStringLiteral("rolling back failed"));
                }
            } else if (m_handle && !sqlite3_get_autocommit(m_handle)) {
                sqlite3_exec(m_handle, "rollback;", nullptr, nullptr, nullptr);
            }
            throw;
        }
    });
}

void Connection::close()
{
    ++m_generation;
    endReadBatch();
    dropBatchStatements();
    if (isOpen())
        Q_EMIT closing();
    m_handle = nullptr;
    m_server.reset();
    m_dialect.reset();
    m_serverScripts.clear();
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool Connection::isOpen() const
{
    return m_handle != nullptr || m_server != nullptr;
}

Connection::ReadBatch::ReadBatch(Connection* c)
    : m_c(c)
{
    if (m_c)
        ++m_c->m_batchDepth;
}

Connection::ReadBatch::~ReadBatch()
{
    // Batches may nest; only the end of the outermost one closes the shared transaction.
    if (m_c && --m_c->m_batchDepth == 0)
        m_c->endReadBatch();
}

void Connection::joinReadBatch()
{
    if (m_batchDepth == 0 || m_batchOpen || !m_handle)
        return;
    // A transaction someone else began holds the reads already.
    if (!sqlite3_get_autocommit(m_handle))
        return;
    if (!m_batchHooked) {
        if (auto* d = QAbstractEventDispatcher::instance()) {
            connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] { endReadBatch(); });
            m_batchHooked = true;
        }
    }
    if (!m_batchBegin) {
        sqlite3_prepare_v2(m_handle, "begin deferred;", -1, &m_batchBegin, nullptr);
        sqlite3_prepare_v2(m_handle, "commit;", -1, &m_batchCommit, nullptr);
        if (!m_batchBegin || !m_batchCommit) {
            dropBatchStatements();
            return; // the reads go one by one, as without a batch
        }
    }
    const int rc = sqlite3_step(m_batchBegin);
    sqlite3_reset(m_batchBegin);
    m_batchOpen = rc == SQLITE_DONE;
}

void Connection::endReadBatch()
{
    if (!m_batchOpen)
        return;
    m_batchOpen = false;
    // With autocommit back on, the transaction has already ended and there is nothing to commit.
    if (!m_handle || sqlite3_get_autocommit(m_handle))
        return;
    // Only reads ran in it, so ending it cannot lose anything; a commit
    // that fails all the same must not leave the lock behind.
    const int rc = sqlite3_step(m_batchCommit);
    sqlite3_reset(m_batchCommit);
    if (rc != SQLITE_DONE && !sqlite3_get_autocommit(m_handle)) {
        logError(QStringLiteral("read batch"), engineMessage(m_handle));
        sqlite3_exec(m_handle, "rollback;", nullptr, nullptr, nullptr);
    }
}

void Connection::dropBatchStatements()
{
    // Finalizing a null pointer does nothing, so this may be called in any state.
    sqlite3_finalize(m_batchBegin);
    sqlite3_finalize(m_batchCommit);
    m_batchBegin = m_batchCommit = nullptr;
}

bool Connection::isServerAddress(const QString& name)
{
    const QString n = name.trimmed();
    if (n.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        n.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return true;
    // libpq's "key=value" words; a file's path has no "dbname=" or "host=".
    static const QRegularExpression words(QStringLiteral("(^|\\s)(dbname|host|hostaddr|service)\\s*="));
    // The word has to start the text or follow a blank: "port=5432 dbname=x" is a server, the path
    // "/srv/myhost=1.db" is not.
    return n.contains(words);
}

pg::PgSession* Connection::serverSession() const
{
    return m_server.get();
}
SqlDialect* Connection::dialect() const
{
    return m_server ? m_dialect.get() : nullptr;
}

Connection::Rows Connection::select(const QString& sql, const QVariantMap& params)
{
    if (!isOpen())
        open();
    endReadBatch();
    countWrite(sql);
    Rows out;
    if (m_server) {
        const pg::PgResult r = serverQuery(sql, params);
        for (const auto& col : r.columns())
            out.columns << col.name;
        for (int i = 0; i < r.rowCount(); ++i) {
            QVariantList row;
            row.reserve(r.columnCount());
            for (int j = 0; j < r.columnCount(); ++j)
                row << r.value(i, j);
            out.rows << row;
        }
        return out;
    }
    QByteArray text = sql.toUtf8();
    runOperation([&] {
        out = Rows();
        detail::Stmt s;
        int rc = sqlite3_prepare_v2(m_handle, text.constData(), -1, &s.st, nullptr);
        if (rc != SQLITE_OK)
            throwEngine(m_handle, rc);
        if (!s.st)
            return;
        bindParams(s.st, params);
        const int n = sqlite3_column_count(s.st);
        for (int i = 0; i < n; ++i)
            out.columns << QString::fromUtf8(sqlite3_column_name(s.st, i));
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(s.st, i)) {
                case SQLITE_INTEGER:
                    row << QVariant(qlonglong(sqlite3_column_int64(s.st, i)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(s.st, i));
                    break;
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                case SQLITE_BLOB:
                    row << QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s.st, i)),
                                               sqlite3_column_bytes(s.st, i)));
                    break;
                default:
                    row << QVariant(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, i)),
                                          sqlite3_column_bytes(s.st, i)));
                }
            }
            out.rows << row;
        }
        if (rc != SQLITE_DONE)
            throwEngine(m_handle, rc);
    });
    return out;
}

qint64 Connection::insertRow(const QString& insertSql, const QVariantMap& params, const QString& keyColumn)
{
    if (!isOpen())
        open();
    endReadBatch();
    BackgroundRead::drainAll(this);
    if (m_server && !keyColumn.isEmpty()) {
        logStatement(insertSql);
        noteWrite();
        const QString st = m_dialect->toPostgres(insertSql);
        QString key = m_dialect->catalogue().spelling(keyColumn);
        if (key.isEmpty())
            key = keyColumn;
        runOperation(
            [&] { onServer([&] { m_serverLastId = m_server->insertReturningKey(st, params, key); }); });
        return m_serverLastId;
    }
    exec(insertSql, params);
    return lastInsertId();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QString Connection::lastErrorMessage() const
{
    return engineMessage(m_handle);
}

qint64 Connection::lastInsertId() const
{
    if (m_server)
        return m_serverLastId;
    return m_handle ? sqlite3_last_insert_rowid(m_handle) : 0;
}

using detail::Stmt;

int Connection::exec(const QString& sql, const QVariantMap& params)
{
    if (!isOpen())
        open();
    endReadBatch();
    BackgroundRead::drainAll(this);
    logStatement(sql);
    noteWrite();
    if (m_server) {
        int changed = 0;
        const QStringList statements = serverStatements(sql);
        for (const QString& st : statements)
            runOperation([&] { changed = serverExec(st, params); });
        return changed;
    }
    QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    int changed = 0;
    while (tail && *tail) {
        // Each statement is an operation of its own, so a retry never runs
        // again one that already went through.
        const char* next = nullptr;
        runOperation([&] {
            Stmt s;
            int rc = sqlite3_prepare_v2(m_handle, tail, -1, &s.st, &next);
            if (rc != SQLITE_OK)
                throwEngine(m_handle, rc);
            if (!s.st) // blanks or a comment
                return;
            bindParams(s.st, params);
            while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) { }
            if (rc != SQLITE_DONE)
                throwEngine(m_handle, rc);
            changed = sqlite3_changes(m_handle);
        });
        tail = next;
    }
    return changed;
}

void Connection::execScript(const QString& sql)
{
    exec(sql);
}

QVariant Connection::scalar(const QString& sql, const QVariantMap& params)
{
    if (!isOpen())
        open();
    endReadBatch();
    countWrite(sql);
    QVariant result;
    if (m_server) {
        const pg::PgResult r = serverQuery(sql, params);
        return r.rowCount() > 0 && r.columnCount() > 0 ? r.value(0, 0) : QVariant();
    }
    QByteArray text = sql.toUtf8();
    runOperation([&] {
        result = QVariant();
        Stmt s;
        int rc = sqlite3_prepare_v2(m_handle, text.constData(), -1, &s.st, nullptr);
        if (rc != SQLITE_OK)
            throwEngine(m_handle, rc);
        if (!s.st)
            return;
        bindParams(s.st, params);
        rc = sqlite3_step(s.st);
        if (rc == SQLITE_ROW) {
            switch (sqlite3_column_type(s.st, 0)) {
            case SQLITE_INTEGER:
                result = QVariant(qlonglong(sqlite3_column_int64(s.st, 0)));
                break;
            case SQLITE_FLOAT:
                result = QVariant(sqlite3_column_double(s.st, 0));
                break;
            case SQLITE_NULL:
                break;
            default:
                result =
                    QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0)),
                                               sqlite3_column_bytes(s.st, 0)));
            }
            return;
        }
        if (rc != SQLITE_DONE)
            throwEngine(m_handle, rc);
    });
    return result;
}

QStringList Connection::columnNames(const QString& table)
{
    QStringList out;
    if (!isOpen())
        open();
    if (m_server) {
        // The server's own list: a view made by a statement has columns the
        // catalogue of names never learnt.
        QString name = m_dialect->catalogue().spelling(table);
        if (name.isEmpty())
            name = table;
        runOperation([&] {
            onServer([&] {
                out.clear();
                const pg::PgResult r = m_server->exec(
                    QStringLiteral("select column_name from information_schema.columns where table_schema = "
                                   "current_schema() and table_name = :t order by ordinal_position"),
                    {{QStringLiteral("t"), name}});
                for (int i = 0; i < r.rowCount(); ++i)
                    out << r.value(i, 0).toString();
            });
        });
        return out;
    }
    Stmt s;
    QByteArray text =
        QStringLiteral("pragma table_info(\"%1\")").arg(QString(table).replace('"', "\"\"")).toUtf8();
    // A locked schema is no empty table: that would hide the columns.
    if (int rc = sqlite3_prepare_v2(m_handle, text.constData(), -1, &s.st, nullptr); rc != SQLITE_OK) {
        if (isBusy(rc))
            throwEngine(m_handle, rc);
        return out;
    }
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1)));
    if (isBusy(rc))
        throwEngine(m_handle, rc);
    return out;
}

QString Connection::primaryKey(const QString& table)
{
    if (!isOpen())
        open();
    if (m_server)
        return m_dialect->catalogue().primaryKey(table);
    Stmt s;
    QByteArray text =
        QStringLiteral("pragma table_info(\"%1\")").arg(QString(table).replace('"', "\"\"")).toUtf8();
    if (int rc = sqlite3_prepare_v2(m_handle, text.constData(), -1, &s.st, nullptr); rc != SQLITE_OK) {
        if (isBusy(rc))
            throwEngine(m_handle, rc);
        return {};
    }
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW)
        if (sqlite3_column_int(s.st, 5) == 1)
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1)));
    if (isBusy(rc))
        throwEngine(m_handle, rc);
    return {};
}

bool Connection::isView(const QString& table)
{
    if (!isOpen())
        open();
    if (m_server) {
        const SqlCatalogue::Relation* rel = m_dialect->catalogue().relation(table);
        // A name the catalogue does not know counts as no view, as on a file, where the query
        // finds no row.
        return rel && rel->view;
    }
    QVariant v = scalar(QStringLiteral("select type from sqlite_master where lower(name) = lower(:n);"),
                        {{QStringLiteral("n"), table}});
    return v.toString() == QLatin1String("view");
}

// Stores a value in the form the rest of the data has on a file: dates as ISO text, booleans as 0
// or 1. idx counts from 1, as the engine does.
void bindVariant(sqlite3_stmt* st, int idx, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, idx);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(st, idx, v.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_bind_int64(st, idx, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, idx, v.toDouble());
        break;
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        // Midnight is written as a bare date: 5 March 2024 at 00:00 becomes "2024-03-05", at 14:30
        // "2024-03-05 14:30:00". Milliseconds are dropped. Year first makes the text sort in time
        // order.
        QString iso = dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate)
                                               : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QByteArray b = iso.toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the bytes, as b is gone before the statement
        // runs.
        sqlite3_bind_text(st, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate: {
        QByteArray b = v.toDate().toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(st, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(st, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    }
}

namespace {
void bindParams(sqlite3_stmt* st, const QVariantMap& params)
{
    int n = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(st, i);
        if (!name)
            continue;
        QString key = QString::fromUtf8(name + 1);
        // Parameter names are not case-sensitive, as in the original provider.
        auto it = params.constFind(key);
        if (it == params.constEnd()) {
            for (auto j = params.constBegin(); j != params.constEnd(); ++j)
                if (j.key().compare(key, Qt::CaseInsensitive) == 0) {
                    it = j;
                    break;
                }
        }
        bindVariant(st, i, it == params.constEnd() ? QVariant() : it.value());
    }
}
} // namespace

void bindNamedParams(sqlite3_stmt* st, const QVariantMap& params)
{
    bindParams(st, params);
}

// --- telling whether the database changed ------------------------------------------

namespace {
quint64 g_outsideEpoch = 1;
} // namespace

void Connection::countWrite(const QString& sql)
{
    logStatement(sql);
    // A select or a pragma reads; anything else (an insert with "returning")
    // counts as a write.
    const QStringView s = QStringView(sql).trimmed();
    if (!s.startsWith(QLatin1String("select"), Qt::CaseInsensitive) &&
        !s.startsWith(QLatin1String("pragma"), Qt::CaseInsensitive))
        noteWrite();
}

void Connection::noteWrite()
{
    ++m_writes;
    // The server's snapshot of before the write would pass for the state
    // of the reads after it.
    m_outsideEpoch = 0;
}

void Connection::forgetOutsideStamps()
{
    ++g_outsideEpoch;
}

Connection::ChangeStamp Connection::changeStamp(bool current)
{
    ChangeStamp st;
    if (!isOpen())
        return st;
    st.generation = m_generation;
    if (m_server) {
        if (!m_stampHooked) {
            if (auto* d = QAbstractEventDispatcher::instance()) {
                connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [] { forgetOutsideStamps(); });
                m_stampHooked = true;
            }
        }
        if (m_outsideEpoch != g_outsideEpoch || m_outside.isEmpty()) {
            // xmin:xmax:in-progress list; a commit anywhere moves xmax or
            // takes its transaction off the list.
            static const QString sql = QStringLiteral("select pg_current_snapshot()::text");
            logStatement(sql);
            try {
                m_outside = m_server->scalar(sql).toString().toLatin1();
            } catch (const DbError&) {
                return st;
            }
            m_outsideEpoch = g_outsideEpoch;
        }
        st.own = m_writes;
    } else {
        if (current) {
            // The pager learns of other connections' commits when it next
            // takes its lock: this tiny read makes it look.
            static const QString sql = QStringLiteral("pragma data_version;");
            logStatement(sql);
            sqlite3_stmt* v = nullptr;
            const bool ok =
                sqlite3_prepare_v2(m_handle, "pragma data_version;", -1, &v, nullptr) == SQLITE_OK && v &&
                sqlite3_step(v) == SQLITE_ROW;
            sqlite3_finalize(v);
            if (!ok)
                return st;
        }
        // The pager's mark moves with every commit to the file, this
        // handle's or another's, as of its last transaction.
        unsigned int version = 0;
        if (sqlite3_file_control(m_handle, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
            return st;
        m_outside = QByteArray::number(version);
        // The engine counts this handle's changed rows (triggers' and
        // QtSql's included); the kit's own count adds statements that change
        // no row but the schema.
        st.own = m_writes + quint64(sqlite3_total_changes64(m_handle));
    }
    st.outside = m_outside;
    st.valid = true;
    return st;
}

} // namespace kit
