#pragma once
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

struct sqlite3;

namespace kit {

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

    void setDatabaseName(const QString& path) { m_path = path; }
    QString databaseName() const { return m_path; }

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

    qint64 lastInsertId() const;
    sqlite3* handle() const { return m_handle; }
    QSqlDatabase database() const;
    QString lastErrorMessage() const;

    // Column names of a table or view, in order (empty when there is none).
    QStringList columnNames(const QString& table);
    // The primary key column of a table, or empty.
    QString primaryKey(const QString& table);
    bool isView(const QString& table);

private:
    void openWithFlags(int flags);
    QString m_path;
    QString m_connectionName;
    sqlite3* m_handle = nullptr;
};

} // namespace kit
