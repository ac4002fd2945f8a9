#include "Connection.h"
#include "DataSetSupport.h"
#include "DbError.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>
#include <sqlite3.h>
#include <ctime>

namespace kit {

namespace {
Connection* g_default = nullptr;

QString engineMessage(sqlite3* h)
{
    return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("The database is not open.");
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
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime"))) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
}
} // namespace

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

Connection* Connection::defaultConnection() { return g_default; }
void Connection::setDefaultConnection(Connection* c) { g_default = c; }

void Connection::open()
{
    if (isOpen())
        return;
    if (!QFileInfo::exists(m_path))
        throw DbError(QStringLiteral("The database file \"%1\" does not exist.").arg(m_path));
    openWithFlags(0);
}

void Connection::openOrCreate()
{
    if (isOpen())
        return;
    openWithFlags(1);
}

void Connection::openWithFlags(int create)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_path);
        if (!db.open()) {
            QString msg = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw DbError(msg);
        }
        QVariant h = db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            m_handle = *static_cast<sqlite3**>(h.data());
    }
    if (!m_handle) {
        close();
        throw DbError(QStringLiteral("The SQLite driver gives no engine handle."));
    }
    sqlite3_busy_timeout(m_handle, 5000);
    // A file that is not a database only shows itself on the first read.
    try {
        scalar(QStringLiteral("select count(*) from sqlite_master;"));
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close()
{
    m_handle = nullptr;
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool Connection::isOpen() const { return m_handle != nullptr; }

QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_connectionName, false); }

QString Connection::lastErrorMessage() const { return engineMessage(m_handle); }

qint64 Connection::lastInsertId() const { return m_handle ? sqlite3_last_insert_rowid(m_handle) : 0; }

using detail::Stmt;

int Connection::exec(const QString& sql, const QVariantMap& params)
{
    if (!m_handle)
        open();
    QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    int changed = 0;
    while (tail && *tail) {
        Stmt s;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(m_handle, tail, -1, &s.st, &next) != SQLITE_OK)
            throw DbError(engineMessage(m_handle));
        tail = next;
        if (!s.st) // blanks or a comment
            continue;
        bindParams(s.st, params);
        int rc;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw DbError(engineMessage(m_handle));
        changed = sqlite3_changes(m_handle);
    }
    return changed;
}

void Connection::execScript(const QString& sql) { exec(sql); }

QVariant Connection::scalar(const QString& sql, const QVariantMap& params)
{
    if (!m_handle)
        open();
    Stmt s;
    QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_handle, text.constData(), -1, &s.st, nullptr) != SQLITE_OK)
        throw DbError(engineMessage(m_handle));
    if (!s.st)
        return {};
    bindParams(s.st, params);
    int rc = sqlite3_step(s.st);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(s.st, 0)) {
        case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(s.st, 0)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s.st, 0));
        case SQLITE_NULL: return {};
        default:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0)),
                                              sqlite3_column_bytes(s.st, 0)));
        }
    }
    if (rc != SQLITE_DONE)
        throw DbError(engineMessage(m_handle));
    return {};
}

QStringList Connection::columnNames(const QString& table)
{
    QStringList out;
    if (!m_handle)
        open();
    Stmt s;
    QByteArray text = QStringLiteral("pragma table_info(\"%1\")").arg(QString(table).replace('"', "\"\"")).toUtf8();
    if (sqlite3_prepare_v2(m_handle, text.constData(), -1, &s.st, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(s.st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1)));
    return out;
}

QString Connection::primaryKey(const QString& table)
{
    if (!m_handle)
        open();
    Stmt s;
    QByteArray text = QStringLiteral("pragma table_info(\"%1\")").arg(QString(table).replace('"', "\"\"")).toUtf8();
    if (sqlite3_prepare_v2(m_handle, text.constData(), -1, &s.st, nullptr) != SQLITE_OK)
        return {};
    while (sqlite3_step(s.st) == SQLITE_ROW)
        if (sqlite3_column_int(s.st, 5) == 1)
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1)));
    return {};
}

bool Connection::isView(const QString& table)
{
    QVariant v = scalar(QStringLiteral("select type from sqlite_master where lower(name) = lower(:n);"),
                        {{QStringLiteral("n"), table}});
    return v.toString() == QLatin1String("view");
}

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
        QString iso = dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate)
                                               : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QByteArray b = iso.toUtf8();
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
                if (j.key().compare(key, Qt::CaseInsensitive) == 0) { it = j; break; }
        }
        bindVariant(st, i, it == params.constEnd() ? QVariant() : it.value());
    }
}
} // namespace

void bindNamedParams(sqlite3_stmt* st, const QVariantMap& params) { bindParams(st, params); }

} // namespace kit
