#pragma once
#include "PgError.h"
#include "PgResult.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

struct pg_conn;

namespace kit::pg {

// One connection to a PostgreSQL server through libpq. Statements are the
// server's own (SqlDialect writes them from the program's); parameters are
// named (":name", letter case ignored, a missing one is null) and go as
// text with their types: bool, whole numbers as bigint, floats as numeric
// (exact, the shortest text that reads back the same), dates and times as
// timestamp, date and time, byte arrays as bytea; texts go untyped, so the
// server reads them as whatever the column is (a date, a number, yes/no).
// Failures throw PgError.
class PgSession {
public:
    PgSession();
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    // conninfo: a URL ("postgresql://user@host:5432/db") or libpq's
    // "key=value" words; what it leaves out comes from PGHOST, PGPORT, ...
    // A password is never part of it (refused) nor kept: libpq reads the
    // password file (~/.pgpass, %APPDATA%\postgresql\pgpass.conf), or the
    // caller passes the one the user typed when the server asked for it
    // (PgError::Kind::PasswordNeeded).
    void open(const QString& conninfo, const QString& password = QString());
    void close();
    bool isOpen() const;

    QString host() const;
    QString port() const;
    QString user() const;
    QString database() const;
    int serverVersion() const; // e.g. 150018

    // How long a statement waits for another user's lock before it fails
    // with Kind::LockTimeout; 0 waits for ever.
    static constexpr int DefaultLockTimeoutMs = 5000;
    void setLockTimeout(int ms);
    int lockTimeout() const { return m_lockTimeoutMs; }

    PgResult exec(const QString& sql, const QVariantMap& params = {});
    // Rows changed.
    int execCommand(const QString& sql, const QVariantMap& params = {});
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantMap& params = {});
    // Statements without parameters, one after the other (DDL).
    void execScript(const QStringList& statements);

    // Runs an insert and returns the key the server gave the row (the
    // insert gets "returning" keyColumn).
    qint64 insertReturningKey(const QString& insertSql, const QVariantMap& params, const QString& keyColumn);
    qint64 lastInsertId() const { return m_lastInsertId; }

    // --- transactions ---------------------------------------------------------------
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;
    void savepoint(const QString& name);
    void releaseSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);
    // Runs fn in a transaction (a savepoint inside one already open):
    // committed when fn returns, rolled back when it throws.
    void transaction(const std::function<void()>& fn);

    // The table and column each result column is read from, looked up in
    // the server's catalogue once per table (exec does it for every result).
    void describeOrigins(PgResult& result);
    void forgetCatalogue() { m_relations.clear(); }

    pg_conn* handle() const { return m_conn; }

    // Runs before every statement the session sends (not within itself):
    // a read going on over a cursor of the session takes its rows in first,
    // so no statement of anyone else's joins that read's transaction.
    void setBeforeStatement(std::function<void()> hook) { m_beforeStatement = std::move(hook); }

    // ":name" parameters as $1, $2 ... (the same name the same number);
    // literals, quoted names, comments and "::" casts are left alone.
    static QByteArray positional(const QString& sql, QStringList* names);

private:
    PgError failure(const void* result) const;
    PgError connectFailure(const QString& conninfo, bool passwordGiven);
    void applySettings();

    pg_conn* m_conn = nullptr;
    int m_lockTimeoutMs = DefaultLockTimeoutMs;
    int m_depth = 0;
    qint64 m_lastInsertId = 0;
    bool m_describing = false;
    std::function<void()> m_beforeStatement;
    bool m_inBeforeStatement = false;
    void beforeStatement();
    struct Relation {
        QString name;
        QHash<int, QString> columns; // attnum -> name
    };
    QHash<unsigned int, Relation> m_relations;
    struct Converted {
        QByteArray sql;
        QStringList names;
    };
    QHash<QString, Converted> m_converted;
};

} // namespace kit::pg
