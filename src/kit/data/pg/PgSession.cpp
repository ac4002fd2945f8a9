/*
 * Runs SQL on one libpq connection and turns its failures into PgError. open() connects and
 * applies the session settings; then exec() rewrites named parameters to numbered ones, sends the
 * values with their types and wraps the answer in a PgResult, while execScript() sends plain
 * statements as they stand. Both run the beforeStatement callback first, and both build the error
 * from the libpq result before freeing it. transaction() nests through savepoints. The caches of
 * rewritten statements and of table names are shared state that nested exec() calls can change.
 */
#include "PgSession.h"

#include "PgTexts.h"
#include "kit/data/KitTexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QScopeGuard>

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <vector>

namespace kit::pg {

namespace {

enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    NumericOid = 1700,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114
};

// Takes null as an empty text and trims the line break libpq ends its messages with.
QString fromServer(const char* s)
{
    return QString::fromUtf8(s ? s : "").trimmed();
}

QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
        QLatin1Char('"');
}

// A parameter's text and type.
struct Param {
    QByteArray text;
    // 0 leaves the type for the server to infer from where the parameter stands.
    Oid type = 0;
    bool null = true;
    // True when text holds raw bytes and not a value written out.
    bool binary = false;
};

// An invalid or null variant returns with the defaults: null and without a type. Texts also go
// without a type, so the server can read them as whatever the place calls for, a date column for
// instance.
Param param(const QVariant& v)
{
    Param p;
    if (!v.isValid() || v.isNull())
        return p;
    p.null = false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        p.text = v.toBool() ? "t" : "f";
        p.type = BoolOid;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        p.text = QByteArray::number(v.toLongLong());
        p.type = Int8Oid;
        break;
    // The upper half of this range does not fit bigint: 18446744073709551615 needs numeric.
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        p.text = QByteArray::number(v.toULongLong());
        p.type = NumericOid;
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        // Sent as numeric with the shortest digits that read back to the same double, so 0.1 goes
        // as "0.1" and equals a numeric 0.1 exactly. PostgreSQL's numeric knows Infinity from
        // version 14, the oldest that applySettings() accepts.
        const double d = v.toDouble();
        if (std::isnan(d)) {
            p.text = "NaN";
        } else if (std::isinf(d)) {
            p.text = d > 0 ? "Infinity" : "-Infinity";
        } else {
            // The longest shortest form of a double, such as -1.7976931348623157e+308, takes 24
            // characters, so to_chars cannot run out of room.
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, d);
            p.text = QByteArray(buf, int(r.ptr - buf));
        }
        p.type = NumericOid;
        break;
    }
    case QMetaType::QDateTime: {
        // Writes the clock time as the value holds it, with no zone and no conversion.
        // Milliseconds are written only when there are some.
        const QDateTime dt = v.toDateTime();
        p.text = dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                              : QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                     .toUtf8();
        p.type = TimestampOid;
        break;
    }
    case QMetaType::QDate:
        p.text = v.toDate().toString(Qt::ISODate).toUtf8();
        p.type = DateOid;
        break;
    case QMetaType::QTime:
        p.text = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
        p.type = TimeOid;
        break;
    case QMetaType::QByteArray:
        p.text = v.toByteArray();
        p.type = ByteaOid;
        p.binary = true;
        break;
    default:
        p.text = v.toString().toUtf8();
        break;
    }
    return p;
}

// The exact name wins over one that differs in letter case. A name nobody gave yields an invalid
// variant, which param() sends as null.
QVariant lookup(const QVariantMap& params, const QString& name)
{
    auto it = params.constFind(name);
    if (it != params.constEnd())
        return *it;
    for (auto j = params.constBegin(); j != params.constEnd(); ++j)
        if (j.key().compare(name, Qt::CaseInsensitive) == 0)
            return *j;
    return {};
}

// The server's notices ("... does not exist, skipping") tell nothing the
// program acts on; libpq would print them on stderr.
void dropNotice(void*, const char*) { }

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The target named in a connection text (or libpq's defaults): for messages only.
QString parsedValue(const QString& conninfo, const char* key)
{
    QString value;
    char* error = nullptr;
    if (PQconninfoOption* opts = PQconninfoParse(conninfo.toUtf8().constData(), &error)) {
        for (PQconninfoOption* o = opts; o->keyword; ++o)
            if (qstrcmp(o->keyword, key) == 0 && o->val)
                value = QString::fromUtf8(o->val);
        PQconninfoFree(opts);
    }
    PQfreemem(error);
    // The defaults include environment variables such as PGHOST, so the message names the server
    // libpq would really have tried.
    if (value.isEmpty())
        if (PQconninfoOption* defs = PQconndefaults()) {
            for (PQconninfoOption* o = defs; o->keyword; ++o)
                if (qstrcmp(o->keyword, key) == 0 && o->val)
                    value = QString::fromUtf8(o->val);
            PQconninfoFree(defs);
        }
    return value;
}

} // namespace

PgSession::PgSession() = default;

PgSession::~PgSession()
{
    close();
}

// Closes an earlier connection first, so a failed open() never leaves the old one in use. The text
// is parsed once before connecting only to reject a bad one or one with a password in it.
void PgSession::open(const QString& conninfo, const QString& password)
{
    close();
    char* error = nullptr;
    PQconninfoOption* opts = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!opts) {
        const QString why = fromServer(error);
        PQfreemem(error);
        throw PgError(PgError::Kind::Other, QStringLiteral("Cannot read the connection text: %1").arg(why),
                      QString(), why);
    }
    bool withPassword = false;
    for (PQconninfoOption* o = opts; o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
            withPassword = true;
    // Freed before the throw below, which would otherwise leak the options; only the flag is
    // needed from here on.
    PQconninfoFree(opts);
    if (withPassword)
        throw PgError(
            PgError::Kind::Other,
            QStringLiteral("The connection text holds a password; it belongs in the password file."),
            QString(), QString());

    // The arrays below hold pointers into these buffers, so they must live until PQconnectdbParams
    // returns.
    QByteArray dsn = conninfo.toUtf8();
    QByteArray secret = password.toUtf8();
    // Overwrites this copy of the password on every way out, a throw included.
    auto wipe = qScopeGuard([&secret] { secret.fill('\0'); });
    const QByteArray app = QCoreApplication::applicationName().toUtf8();
    // The last argument of 1 makes libpq expand the connection text given as dbname. Later keys
    // win over what it holds, so client_encoding must stay behind it: the texts read here are
    // decoded as UTF-8.
    std::vector<const char*> keys = {"dbname", "client_encoding", "fallback_application_name"};
    std::vector<const char*> values = {dsn.constData(), "UTF8", app.isEmpty() ? "kit" : app.constData()};
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(secret.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        // The error is built before close(), because connectFailure() still asks the failed
        // connection for its message, user and password state.
        const PgError e = connectFailure(conninfo, !password.isEmpty());
        close();
        throw e;
    }
    PQsetNoticeProcessor(m_conn, dropNotice, nullptr);
    applySettings();
}

// Tells the kinds apart in a fixed order: no answer, then a password asked for but not given, then
// a refused one. Anything else passes on as the engine's message alone.
PgError PgSession::connectFailure(const QString& conninfo, bool passwordGiven)
{
    const QString engine = m_conn ? fromServer(PQerrorMessage(m_conn)) : QStringLiteral("out of memory");
    QString host = parsedValue(conninfo, "host");
    if (host.isEmpty())
        host = parsedValue(conninfo, "hostaddr");
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    QString port = parsedValue(conninfo, "port");
    if (port.isEmpty())
        port = QStringLiteral("5432");
    QString user = parsedValue(conninfo, "user");
    // The name libpq settled on, which may be the system user's when the text names none.
    if (m_conn && PQuser(m_conn) && *PQuser(m_conn))
        user = QString::fromUtf8(PQuser(m_conn));
    const QString server = host + u':' + port;
    auto make = [&](PgError::Kind k, const QString& own) {
        return PgError(k, own + QStringLiteral("\n\n") + engine, QString(), engine);
    };
    // libpq's texts follow the user's language, so the kind is told from
    // what libpq knows: whether the server answers at all, whether it asked
    // for a password and whether one went.
    const QByteArray dsn = conninfo.toUtf8();
    const char* keys[] = {"dbname", nullptr};
    const char* values[] = {dsn.constData(), nullptr};
    // The ping needs no valid user or password. A server that answers but turns connections away,
    // as while starting up, is not NO_RESPONSE and goes on to the tests below.
    if (PQpingParams(keys, values, 1) == PQPING_NO_RESPONSE)
        return make(PgError::Kind::Unreachable, pgText(PgText::Unreachable, server));
    if (m_conn && PQconnectionNeedsPassword(m_conn) && !passwordGiven)
        return make(PgError::Kind::PasswordNeeded, pgText(PgText::PasswordNeeded, user));
    if ((m_conn && PQconnectionUsedPassword(m_conn)) || passwordGiven ||
        engine.contains(QLatin1String("authentication failed"), Qt::CaseInsensitive))
        return make(PgError::Kind::AuthFailed, pgText(PgText::AuthFailed, user));
    return PgError(PgError::Kind::Other, engine, QString(), engine);
}

void PgSession::applySettings()
{
    // The version is major * 10000 + minor, so 14.5 reports 140005 and 13.9 reports 130009.
    if (PQserverVersion(m_conn) < 140000) {
        // Copied before close(), since the text belongs to the connection.
        const QString v = QString::fromUtf8(PQparameterStatus(m_conn, "server_version"));
        close();
        throw PgError(PgError::Kind::Other,
                      QStringLiteral("The database server runs PostgreSQL %1; 14 or later is needed.").arg(v),
                      QString(), QString());
    }
    // ISO dates (what the kit reads), floats that read back the same, and
    // backslashes plain in literals, whatever the server's own settings.
    execScript(
        {QStringLiteral("set datestyle = 'ISO, YMD'"), QStringLiteral("set intervalstyle = 'postgres'"),
         QStringLiteral("set extra_float_digits = 1"), QStringLiteral("set standard_conforming_strings = on"),
         QStringLiteral("set lock_timeout = %1").arg(m_lockTimeoutMs)});
}

// Can be called when nothing is open. The table names go because their numbers hold for one
// database only; the rewritten statements stay, as they depend on the SQL text alone.
void PgSession::close()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_depth = 0;
    m_relations.clear();
}

// Reports what libpq knew after its last call. It does not ask the server, so a connection cut
// meanwhile still counts as open until a statement fails.
bool PgSession::isOpen() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

QString PgSession::host() const
{
    return m_conn ? QString::fromUtf8(PQhost(m_conn)) : QString();
}
QString PgSession::port() const
{
    return m_conn ? QString::fromUtf8(PQport(m_conn)) : QString();
}
QString PgSession::user() const
{
    return m_conn ? QString::fromUtf8(PQuser(m_conn)) : QString();
}
QString PgSession::database() const
{
    return m_conn ? QString::fromUtf8(PQdb(m_conn)) : QString();
}
int PgSession::serverVersion() const
{
    return m_conn ? PQserverVersion(m_conn) : 0;
}

// Kept for later calls of open() too, where applySettings() sends it again.
void PgSession::setLockTimeout(int ms)
{
    m_lockTimeoutMs = ms;
    if (isOpen())
        execScript({QStringLiteral("set lock_timeout = %1").arg(ms)});
}

// Needs the result before PQclear, as the state and message are read from it. When r is null or
// has no message, the connection's own message serves.
PgError PgSession::failure(const void* resultPtr) const
{
    const PGresult* r = static_cast<const PGresult*>(resultPtr);
    const QString state = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    QString engine = r ? fromServer(PQresultErrorMessage(r)) : QString();
    if (engine.isEmpty())
        engine = fromServer(PQerrorMessage(m_conn));
    auto make = [&](PgError::Kind k, const QString& own) {
        return PgError(k, own + QStringLiteral("\n\n") + engine, state, engine);
    };
    // Tested first, since with the connection gone no other reading of the state helps the user.
    // Class 08 holds the connection exceptions.
    if (!m_conn || PQstatus(m_conn) == CONNECTION_BAD || state.startsWith(QLatin1String("08")))
        return make(PgError::Kind::ConnectionLost, pgText(PgText::ConnectionLost));
    // Must come before the test for the whole class 23, which would take it too; 23502 (not null)
    // and 23503 (foreign key) go on to that one.
    if (state == QLatin1String("23505"))
        return make(PgError::Kind::UniqueViolation, pgText(PgText::UniqueViolation));
    if (state.startsWith(QLatin1String("23")))
        return make(PgError::Kind::Constraint, kitText(KitText::DbConstraint));
    // lock_not_available (the lock timeout) and deadlock_detected: both
    // mean another user holds the rows; trying again is the way out.
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01"))
        return make(PgError::Kind::LockTimeout, pgText(PgText::LockTimeout));
    return PgError(PgError::Kind::Other, engine, state, engine);
}

// Rewrites :name to $1, $2 and so on, and lists the names in that order. "a = :Id or b = :id or c
// = :x" becomes "a = $1 or b = $1 or c = $2" with the names Id and x. Quoted texts, comments and
// dollar-quoted bodies are copied whole, so a colon in them is never taken for a parameter.
QByteArray PgSession::positional(const QString& sql, QStringList* names)
{
    QString out;
    out.reserve(sql.size() + 8);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const qsizetype from = i;
        if (c == u'\'' || c == u'"') {
            // E'...' takes backslash escapes; a doubled quote stands for itself.
            const bool escapes = c == u'\'' && i > 0 && (sql.at(i - 1) == u'E' || sql.at(i - 1) == u'e') &&
                (i < 2 || !isNameChar(sql.at(i - 2)));
            ++i;
            while (i < n) {
                // In E'it\'s' the backslash hides the quote; without this step the text would seem
                // to end there and its rest be read as SQL.
                if (escapes && sql.at(i) == u'\\') {
                    i += 2;
                    continue;
                }
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Steps over the closing quote. The bound covers a text that never closes, or one that
            // ends right after a backslash, where i may already be past n.
            i = std::min(i + 1, n);
            out += QStringView(sql).mid(from, i - from);
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            // Stops at the line break, which the next turn copies as an ordinary character.
            while (i < n && sql.at(i) != u'\n')
                ++i;
            out += QStringView(sql).mid(from, i - from);
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            int depth = 0;
            while (i < n) {
                if (sql.at(i) == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
                    ++depth;
                    i += 2;
                } else if (sql.at(i) == u'*' && i + 1 < n && sql.at(i + 1) == u'/') {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            out += QStringView(sql).mid(from, i - from);
        } else if (c == u'$' && (i == 0 || !isNameChar(sql.at(i - 1)))) {
            // $tag$ ... $tag$ (a $1 already written passes as it is)
            qsizetype j = i + 1;
            // A tag cannot start with a digit, so for $1 only the dollar sign is copied here and
            // the digit follows as plain text. For $$ the tag is empty and j already stands on the
            // second sign.
            if (j < n && !sql.at(j).isDigit())
                while (j < n && isNameChar(sql.at(j)))
                    ++j;
            if (j < n && sql.at(j) == u'$') {
                const QString tag = sql.mid(i, j - i + 1);
                const qsizetype end = sql.indexOf(tag, j + 1);
                // The whole body is skipped up to the same tag again, or to the end of the text
                // when it does not come.
                i = end < 0 ? n : end + tag.size();
            } else {
                i += 1;
            }
            out += QStringView(sql).mid(from, i - from);
        } else if (c == u':' && i + 1 < n && sql.at(i + 1) == u':') {
            // Both colons of a cast are taken together; otherwise the second one in x::text would
            // start a parameter called text.
            out += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && isNameStart(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            qsizetype k = -1;
            for (qsizetype x = 0; x < names->size(); ++x)
                if (names->at(x).compare(name, Qt::CaseInsensitive) == 0)
                    k = x;
            if (k < 0) {
                names->append(name);
                k = names->size() - 1;
            }
            // The server counts parameters from 1, the list from 0.
            out += u'$' + QString::number(k + 1);
            i = j;
        } else {
            // A colon before anything but a name also ends here, as in the array slice a[1:2].
            out += c;
            ++i;
        }
    }
    return out.toUtf8();
}

// The callback may run statements on this session; the flag keeps those from calling it again
// without end. It is cleared on a throw too, or the callback would never run after one failure.
void PgSession::beforeStatement()
{
    if (!m_beforeStatement || m_inBeforeStatement)
        return;
    m_inBeforeStatement = true;
    try {
        m_beforeStatement();
    } catch (...) {
        m_inBeforeStatement = false;
        throw;
    }
    m_inBeforeStatement = false;
}

PgResult PgSession::exec(const QString& sql, const QVariantMap& params)
{
    if (!m_conn)
        throw PgError(PgError::Kind::ConnectionLost, pgText(PgText::ConnectionLost), QString(), QString());
    // Comes before the cache lookup, because statements run by the callback can insert into the
    // cache or clear it.
    beforeStatement();
    auto it = m_converted.find(sql);
    if (it == m_converted.end()) {
        // Bounds the cache for programs that build many different SQL texts; emptying it costs
        // only another rewrite.
        if (m_converted.size() > 2048)
            m_converted.clear();
        Converted c;
        c.sql = positional(sql, &c.names);
        it = m_converted.insert(sql, c);
    }
    // Refers into the cache and is used only up to the send. describeOrigins() below may call
    // exec() again and change the cache.
    const Converted& c = *it;
    const int n = int(c.names.size());
    const auto count = static_cast<size_t>(n);
    // Owns the bytes the pointers in values refer to, so it must outlive PQexecParams.
    std::vector<Param> ps(count);
    std::vector<Oid> types(count);
    std::vector<const char*> values(count);
    std::vector<int> lengths(count), formats(count);
    for (int k = 0; k < n; ++k) {
        ps[size_t(k)] = param(lookup(params, c.names[k]));
        types[size_t(k)] = ps[size_t(k)].type;
        // A null pointer means SQL null. An empty text keeps a real pointer and arrives as an
        // empty text.
        values[size_t(k)] = ps[size_t(k)].null ? nullptr : ps[size_t(k)].text.constData();
        lengths[size_t(k)] = int(ps[size_t(k)].text.size());
        formats[size_t(k)] = ps[size_t(k)].binary ? 1 : 0;
    }
    // The last argument of 0 asks for every value as text, the form PgResult parses. The lengths
    // count only for binary parameters.
    PGresult* r = PQexecParams(m_conn, c.sql.constData(), n, types.data(), values.data(), lengths.data(),
                               formats.data(), 0);
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    // An empty statement counts as a failure here, unlike in execScript().
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        const PgError e = failure(r);
        PQclear(r);
        throw e;
    }
    // Owns r from here on, so a throw from describeOrigins() still frees it.
    PgResult result(r);
    if (result.columnCount() > 0 && !m_describing)
        describeOrigins(result);
    return result;
}

int PgSession::execCommand(const QString& sql, const QVariantMap& params)
{
    return exec(sql, params).affectedRows();
}

// Gives an invalid variant both when no row came and when the value is null; the caller cannot
// tell the two apart.
QVariant PgSession::scalar(const QString& sql, const QVariantMap& params)
{
    const PgResult r = exec(sql, params);
    if (r.rowCount() == 0 || r.columnCount() == 0)
        return {};
    return r.value(0, 0);
}

// Sends each text as it stands: no parameters are replaced. The first failure throws and the rest
// do not run, while those already done stay unless a transaction surrounds the call. The callback
// runs once for the whole list.
void PgSession::execScript(const QStringList& statements)
{
    if (!m_conn)
        throw PgError(PgError::Kind::ConnectionLost, pgText(PgText::ConnectionLost), QString(), QString());
    beforeStatement();
    for (const QString& s : statements) {
        PGresult* r = PQexec(m_conn, s.toUtf8().constData());
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        // An empty query passes, so a statement that holds only a comment does no harm.
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK && st != PGRES_EMPTY_QUERY) {
            const PgError e = failure(r);
            PQclear(r);
            throw e;
        }
        PQclear(r);
    }
}

qint64 PgSession::insertReturningKey(const QString& insertSql, const QVariantMap& params,
                                     const QString& keyColumn)
{
    QString sql = insertSql.trimmed();
    // The returning clause must join the statement, so "insert into t (a) values (:a);" loses its
    // semicolon first.
    while (sql.endsWith(u';'))
        sql.chop(1);
    const PgResult r = exec(sql + QStringLiteral(" returning ") + quotedName(keyColumn), params);
    // 0 when no row came back, as with "on conflict do nothing".
    m_lastInsertId = r.rowCount() > 0 ? r.value(0, 0).toLongLong() : 0;
    return m_lastInsertId;
}

void PgSession::begin()
{
    execScript({QStringLiteral("begin")});
}
void PgSession::commit()
{
    execScript({QStringLiteral("commit")});
}
void PgSession::rollback()
{
    execScript({QStringLiteral("rollback")});
}

// True also for a transaction that has failed and waits for its rollback.
bool PgSession::inTransaction() const
{
    return m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE &&
        PQtransactionStatus(m_conn) != PQTRANS_UNKNOWN;
}

void PgSession::savepoint(const QString& name)
{
    execScript({QStringLiteral("savepoint ") + quotedName(name)});
}
void PgSession::releaseSavepoint(const QString& name)
{
    execScript({QStringLiteral("release savepoint ") + quotedName(name)});
}
void PgSession::rollbackToSavepoint(const QString& name)
{
    execScript({QStringLiteral("rollback to savepoint ") + quotedName(name)});
}

// Runs fn in a transaction of its own, or in a savepoint when one is already open, even one
// started by begin(). A throw from fn undoes only this level and goes on to the caller, who may
// catch it and carry on with the outer work.
void PgSession::transaction(const std::function<void()>& fn)
{
    const bool outer = !inTransaction();
    // The depth keeps nested names apart: inside an outer transaction() the first savepoint is
    // kit_2, one within it kit_3.
    const QString point = QStringLiteral("kit_%1").arg(m_depth + 1);
    if (outer)
        begin();
    else
        savepoint(point);
    ++m_depth;
    try {
        fn();
    } catch (...) {
        --m_depth;
        // The failure that got here is what the caller hears of; a failing
        // rollback (the connection gone) adds nothing to it.
        try {
            if (outer) {
                rollback();
            } else {
                // Rolling back to a savepoint leaves it in place, so it is released as well.
                rollbackToSavepoint(point);
                releaseSavepoint(point);
            }
        } catch (const PgError&) { }
        throw;
    }
    // Lowered before the commit or release, so the count is right even when that statement throws.
    --m_depth;
    if (outer)
        commit();
    else
        releaseSavepoint(point);
}

// Fills in the table and column each result column is read from. libpq gives only numbers, so the
// names come from the server's catalogue and are kept in m_relations; a later result from the same
// tables costs no extra query.
void PgSession::describeOrigins(PgResult& result)
{
    PGresult* r = result.handle();
    QStringList missing;
    for (int i = 0; i < result.columnCount(); ++i) {
        const Oid table = PQftable(r, i);
        const int col = PQftablecol(r, i);
        // An expression has no table, and system columns have numbers below 1.
        if (table == InvalidOid || col <= 0)
            continue;
        auto it = m_relations.constFind(table);
        // A known table with an unknown column number has gained a column since it was read, so it
        // is read again.
        if (it == m_relations.constEnd() || !it->columns.contains(col))
            missing << QString::number(table);
    }
    if (!missing.isEmpty()) {
        missing.removeDuplicates();
        // The query below goes through exec(), which would otherwise describe that result too and
        // come back here.
        m_describing = true;
        auto done = qScopeGuard([this] { m_describing = false; });
        const PgResult names = exec(
            QStringLiteral(
                "select c.oid::bigint, c.relname::text, a.attnum::integer, a.attname::text from pg_class c "
                "join pg_attribute a on a.attrelid = c.oid where c.oid = any(string_to_array(:oids, "
                "',')::oid[]) "
                "and a.attnum > 0 and not a.attisdropped"),
            {{QStringLiteral("oids"), missing.join(u',')}});
        // The old entries go first, so columns dropped since then do not linger among the new
        // ones.
        for (const QString& t : missing)
            m_relations.remove(t.toUInt());
        for (int k = 0; k < names.rowCount(); ++k) {
            Relation& rel = m_relations[uint(names.value(k, 0).toLongLong())];
            rel.name = names.value(k, 1).toString();
            rel.columns.insert(int(names.value(k, 2).toLongLong()), names.value(k, 3).toString());
        }
    }
    for (int i = 0; i < result.columnCount(); ++i) {
        auto it = m_relations.constFind(PQftable(r, i));
        // Expressions end here too: their table number is 0, which is never stored, and both names
        // stay empty.
        if (it == m_relations.constEnd())
            continue;
        result.m_columns[i].table = it->name;
        result.m_columns[i].column = it->columns.value(PQftablecol(r, i));
    }
}

} // namespace kit::pg
