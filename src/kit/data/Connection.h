#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "DbError.h"

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kit {

namespace pg {
class PgResult;
class PgSession;
} // namespace pg
class SqlDialect;

// Which engine a connection speaks to: the embedded file, or a server.
enum class Engine { SQLite, PostgreSQL };

// The database stayed locked by another program past the wait.
class DbBusyError : public DbError {
public:
    using DbError::DbError;
};

// The one database connection of a run, on QtSql's SQLite driver. The data
// sets read through the engine's own handle for speed; everything shares the
// same handle, so transactions and last-insert ids are common to all.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    // The connection data sets use when none is given.
    static Connection* defaultConnection();
    static void setDefaultConnection(Connection* c);

    // A file's path, or a server's address: "postgresql://user@host:port/name"
    // (or libpq's "host=... dbname=..." words). The address never holds a
    // password (refused at open).
    void setDatabaseName(const QString& path)
    {
        m_path = path;
        m_engine = isServerAddress(path) ? Engine::PostgreSQL : Engine::SQLite;
    }
    QString databaseName() const { return m_path; }

    // Whether a database name is a server's address rather than a file.
    static bool isServerAddress(const QString& name);
    Engine engine() const { return m_engine; }
    bool isServer() const { return m_engine == Engine::PostgreSQL; }
    // The password the user typed when the server asked for one; used by the
    // next open() and forgotten when it returns, never stored.
    void setPassword(const QString& password) { m_password = password; }
    // The server's session and the dialect that rewrites the program's
    // statements for it; null on a file or while closed.
    pg::PgSession* serverSession() const;
    SqlDialect* dialect() const;

    // Opens the file (it must exist: a missing file is an error, never a new
    // empty database). Throws DbError with the engine's message.
    void open();
    // Opens or creates the file; used only by the database creator.
    void openOrCreate();
    void close();
    bool isOpen() const;

    // Runs one statement with named (":name") parameters; returns the
    // number of rows changed. Throws DbError.
    int exec(const QString& sql, const QVariantMap& params = {});
    // Runs several statements separated by ";" (a script). Throws DbError.
    void execScript(const QString& sql);
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantMap& params = {});

    // Every row of a select, values as the data sets read them (whole
    // numbers qlonglong, fractions double, texts QString, null invalid).
    struct Rows {
        QStringList columns;
        QList<QVariantList> rows;
    };
    Rows select(const QString& sql, const QVariantMap& params = {});

    // Runs an insert and gives the key of the new row (keyColumn names it
    // for the server, which reports it through "returning").
    qint64 insertRow(const QString& insertSql, const QVariantMap& params, const QString& keyColumn);

    qint64 lastInsertId() const;
    sqlite3* handle() const { return m_handle; }
    QSqlDatabase database() const;
    QString lastErrorMessage() const;

    // Column names of a table or view, in order (empty when there is none).
    QStringList columnNames(const QString& table);
    // The primary key column of a table, or empty.
    QString primaryKey(const QString& table);
    bool isView(const QString& table);

    // The file opened for reading only: it, or its folder, is marked
    // read-only (no write permission for its owner), or the engine found it so.
    bool isReadOnly() const;
    // Whether the file and its folder are writable and not marked read-only.
    static bool writableByMark(const QString& path);

    // --- another copy of the program holding the file ------------------------
    // One operation waits this long, in all, for a locked database: long
    // enough for another copy's post. Tests shorten it.
    static constexpr int DefaultBusyWaitMs = 5000;
    // On a server it is also how long a statement waits for a row another
    // user's transaction holds.
    void setBusyWait(int ms);
    int busyWait() const { return m_busyWaitMs; }

    // What the program supplies; the kit itself shows nothing.
    struct BusyHooks {
        // true when the wait begins, false when it ends (a busy cursor).
        std::function<void(bool waiting)> waiting;
        // The wait ran out: true tries the operation again, false gives up.
        std::function<bool()> askRetry;
        // Called after giving up; expected to throw the program's silent
        // exception (the user has had the message). When it returns, the
        // kit throws DbBusyError.
        std::function<void()> gaveUp;
        // A record kept in edit after giving up is about to be saved by some
        // other step (a move, an insert): true saves it, false leaves it.
        std::function<bool()> askSaveKept;
    };
    void setBusyHooks(const BusyHooks& hooks) { m_hooks = hooks; }
    const BusyHooks& busyHooks() const { return m_hooks; }

    // Runs op as one operation: a locked database is waited for once, then
    // askRetry decides; Retry runs op again, giving up throws (see gaveUp).
    // Nested calls run op plainly: the outermost one waits and asks. op must
    // be safe to run again after a busy failure (one statement, or a
    // transaction that was rolled back).
    void runOperation(const std::function<void()>& op);
    // The user gave up on a busy database and the event loop has not run
    // since: further busy operations give up at once, without a question.
    bool hasGivenUp() const { return m_givenUp; }
    // Ends that state (the event loop ends it by itself).
    void clearGivenUp() { m_givenUp = false; }
    // Gives the current step up as after Cancel: enters that state, calls
    // gaveUp, else throws DbBusyError(message).
    [[noreturn]] void abandon(const QString& message);
    // Counts the operations given up, so a caller can tell a busy failure
    // from any other one.
    int abandonedCount() const { return m_abandoned; }

    // Runs fn inside one write transaction ("begin immediate", so a lock is
    // waited for before anything is written, never half-way), as one
    // operation: Retry rolls back and runs fn again. Inside a transaction
    // already open it is a savepoint. Multi-statement changes use this.
    void writeTransaction(const std::function<void()>& fn);

    // --- reads that go together ----------------------------------------------
    // While a batch is open, the data sets' reads on the file share one read
    // transaction: a move to another record reads its details under one lock
    // of the file instead of one per statement, and all from the same state
    // of it. Anything else the connection runs, the end of the outermost
    // batch and the event loop going to wait (a message box) end that
    // transaction first, so no write ever joins it and no lock is held while
    // the user looks. Does nothing on a server.
    class ReadBatch {
    public:
        explicit ReadBatch(Connection* c);
        ~ReadBatch();
        ReadBatch(const ReadBatch&) = delete;
        ReadBatch& operator=(const ReadBatch&) = delete;

    private:
        QPointer<Connection> m_c; // a handler may take the connection down
    };
    // A data set is about to read on the file.
    void joinReadBatch();
    // Whether the reads of an open batch are in their transaction (tests).
    bool readBatchOpen() const { return m_batchOpen; }

    // --- telling whether the database changed ----------------------------------
    // What the database holds as far as this connection can tell cheaply:
    // two equal stamps mean no row changed in between, by this connection or
    // any other. A different stamp may still mean that nothing a reader
    // cares about changed (the outside part is the whole database's).
    struct ChangeStamp {
        bool valid = false;
        quint64 generation = 0; // the connection's opening
        quint64 own = 0;        // this connection's statements that may write
        QByteArray outside;     // the engine's mark of other connections' commits
        bool operator==(const ChangeStamp& o) const
        {
            return valid && o.valid && generation == o.generation && own == o.own && outside == o.outside;
        }
    };
    // On a file the pager's data version (it moves with every commit to the
    // file) with the engine's count of this handle's changes: exact, and
    // without a statement unless current (then one tiny read makes the pager
    // look for other connections' commits). On a server the session's
    // snapshot (it moves with every transaction that writes, committed or
    // under way): one round trip, made at most once between two waits of the
    // event loop or two ReuseUnchanged scopes of the data sets.
    // Not current, on a file: as of this connection's last read.
    ChangeStamp changeStamp(bool current = true);
    // The server's mark is asked again at its next use, on every connection.
    static void forgetOutsideStamps();

    // Every statement the connection or its data sets run, as the program
    // wrote it, before it runs (tests count them). Null: none.
    void setStatementLog(std::function<void(const QString& sql)> log) { m_statementLog = std::move(log); }
    void logStatement(const QString& sql) const
    {
        if (m_statementLog)
            m_statementLog(sql);
    }

Q_SIGNALS:
    // The handle is about to close: statements kept prepared on it must be
    // finalised now, or the engine keeps the file open.
    void closing();

private:
    void openWithFlags(int flags);
    void openServer();
    bool inTransaction() const;
    // The server's statements of a script of the program's, rewritten once.
    const QStringList& serverStatements(const QString& sql);
    int serverExec(const QString& statement, const QVariantMap& params);
    // One select of the program's on the server, as one operation.
    pg::PgResult serverQuery(const QString& sql, const QVariantMap& params);
    void applySettings();
    static int busyHandler(void* self, int count);
    bool busyFailed() const { return m_busyTimedOut; }
    void endReadBatch();
    void dropBatchStatements();
    QString m_path;
    Engine m_engine = Engine::SQLite;
    QString m_password;
    QString m_connectionName;
    std::unique_ptr<pg::PgSession> m_server;
    std::unique_ptr<SqlDialect> m_dialect;
    QHash<QString, QStringList> m_serverScripts;
    qint64 m_serverLastId = 0;
    QString m_savepointBegan; // the savepoint that began the server's transaction
    sqlite3* m_handle = nullptr;

    std::function<void(const QString&)> m_statementLog;
    quint64 m_generation = 0;
    quint64 m_writes = 0;
    QByteArray m_outside;
    quint64 m_outsideEpoch = 0; // m_outside is current while it equals the global epoch
    bool m_stampHooked = false;
    void countWrite(const QString& sql);
    void noteWrite();

    int m_busyWaitMs = DefaultBusyWaitMs;
    BusyHooks m_hooks;
    int m_operationDepth = 0;
    qint64 m_busySince = -1; // ms on the steady clock, -1: not waiting
    bool m_busyTimedOut = false;
    bool m_waitingShown = false;
    bool m_givenUp = false;
    bool m_readOnly = false;
    int m_abandoned = 0;

    int m_batchDepth = 0;
    bool m_batchOpen = false; // the batch's "begin" ran
    sqlite3_stmt* m_batchBegin = nullptr;
    sqlite3_stmt* m_batchCommit = nullptr;
    bool m_batchHooked = false; // ends on the event loop's waits
};

} // namespace kit
