/*
 * Copies the program's data between a SQLite file and a PostgreSQL database, in either direction,
 * into a target that holds nothing yet. CopyDatabase reads the program's schema, and fileToServer
 * or serverToFile checks the source's version and tables against it before writing to the target.
 * The rows travel in one transaction on each side, in the script's table order, followed by the
 * key counters; then row counts and money sums are compared, and only a match leads to the commit.
 * Failures travel as exceptions, on which the target is rolled back or its file removed.
 */
#include "database/DatabaseCopy.h"

#include "database/DatabaseCopySupport.h"
#include "database/UpgradeDatabase.h"
#include "kit/data/Connection.h"
#include "kit/data/DbError.h"
#include "kit/data/SqlDialect.h"
#include "kit/data/pg/PgSchema.h"
#include "kit/data/pg/PgSession.h"
#include "shared/Functions.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVersionNumber>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstring>
#include <optional>

// The schema is compiled into the library; naming its resource initialiser
// keeps it linked (outside any namespace, as Qt asks).
static void initCopyScripts()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

using dbcopy::Amount;
using dbcopy::columnBytes;
using dbcopy::numberText;
using dbcopy::SqliteDb;
using dbcopy::Statement;
using kit::DbError;
using kit::pg::PgResult;
using kit::pg::PgSession;

// --- the program's tables ---------------------------------------------------------------

enum class Kind { Integer, Money, Boolean, Float, Date, Text, Blob };

// One column as the script declares it. Its position in Table::columns matters throughout: select
// lists, insert parameters and COPY lines all follow that order.
struct Column {
    QString name;
    Kind kind = Kind::Text;
    int scale = 0; // digits after the point of a money column
};

// key and money hold positions in columns. key stays -1 when the table has no primary key, one of
// several columns, or one that is not an integer; such a table gets no key counter from the
// source.
struct Table {
    QString name;
    QList<Column> columns;
    int key = -1;               // the INTEGER PRIMARY KEY column
    bool autoincrement = false; // its keys are never handed out twice
    QList<int> money;           // the money columns
};

struct Schema {
    QString script;
    QList<Table> tables; // in the order of the script
};

// The kind a declared type stands for, in SQLite's order of affinity rules;
// yes/no first, since the program declares it BOOLEAN.
Kind kindOf(const QString& declared, int* scale)
{
    const QString t = declared.toUpper();
    // The first match wins, so the order decides: POINT would be an Integer through its INT, and
    // DATETIME reaches the date test only because nothing before it matches. A type that matches
    // nothing is handled as text.
    if (t.contains(QLatin1String("BOOL")))
        return Kind::Boolean;
    if (t.contains(QLatin1String("INT")))
        return Kind::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return Kind::Text;
    if (t.contains(QLatin1String("BLOB")))
        return Kind::Blob;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")))
        return Kind::Float;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return Kind::Date;
    if (t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("NUMERIC"))) {
        // Only the second number counts: DECIMAL(15, 4) gives a scale of 4, while DECIMAL or
        // DECIMAL(15) has no such pair and gets 2.
        static const QRegularExpression digits(QStringLiteral("\\(\\s*\\d+\\s*,\\s*(\\d+)\\s*\\)"));
        const QRegularExpressionMatch m = digits.match(t);
        *scale = m.hasMatch() ? m.captured(1).toInt() : 2;
        return Kind::Money;
    }
    return Kind::Text;
}

QString quoted(const QString& name)
{
    // Quotes inside a name are doubled, so a"b becomes "a""b". Quoting also keeps PostgreSQL from
    // folding the name to lower case, so callers must pass the exact spelling.
    return QLatin1Char('"') + QString(name).replace(u'"', QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString columnList(const Table& t)
{
    QStringList names;
    for (const Column& c : t.columns)
        names << quoted(c.name);
    return names.join(QStringLiteral(", "));
}

// What a table holds: its rows and the sum of each money column.
struct Totals {
    qint64 rows = 0;
    QList<Amount> sums; // as Table::money
};

// where: which row, asked only when the value is no amount.
template<typename Where>
Amount amountOf(const Table& t, int column, QByteArrayView text, const Where& where)
{
    const std::optional<Amount> a = Amount::parse(text, t.columns[column].scale);
    if (!a)
        throw DbError(
            QStringLiteral("%1.%2: the value \"%3\" (%4) is no amount")
                .arg(t.name, t.columns[column].name, QString::fromUtf8(text.toByteArray()), where()));
    return *a;
}

// Counts and money sums of the target against the source's; the first
// difference is the error.
void compareTotals(const Table& t, const Totals& source, const Totals& target)
{
    if (source.rows != target.rows)
        throw DbError(QStringLiteral("%1: %2 rows on the source, %3 on the copy")
                          .arg(t.name)
                          .arg(source.rows)
                          .arg(target.rows));
    // sums[m] belongs to money[m], so a Totals needs one sum for each money column or this loop
    // would read past its end. The functions that make one see to that, with zero where there are
    // no rows.
    for (int m = 0; m < t.money.size(); ++m) {
        const Column& c = t.columns[t.money[m]];
        if (!(source.sums[m] == target.sums[m]))
            throw DbError(
                QStringLiteral("%1.%2: the sum is %3 on the source, %4 on the copy")
                    .arg(t.name, c.name, source.sums[m].toString(c.scale), target.sums[m].toString(c.scale)));
    }
}

// --- the program's schema, the source's tables ----------------------------------------

Schema programSchema()
{
    initCopyScripts();
    QFile f(QStringLiteral(":/database/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read the program's schema: ") + f.errorString());
    Schema schema;
    schema.script = QString::fromUtf8(f.readAll());
    // Its tables and columns as SQLite reads them, from a database in memory.
    SqliteDb db;
    db.open(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.exec(schema.script);
    // SQLite's own tables, such as sqlite_sequence, are left out. The underscore is escaped
    // because LIKE takes a bare one as any character. Ordering by rowid gives the order in which
    // the script made the tables.
    Statement tables(db,
                     QStringLiteral("select name, sql from sqlite_master where type = 'table' "
                                    "and name not like 'sqlite\\_%' escape '\\' order by rowid"));
    while (tables.step()) {
        Table t;
        t.name = tables.text(0);
        t.autoincrement = tables.text(1).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        Statement columns(db,
                          QStringLiteral("select name, type, pk from pragma_table_info(?1) order by cid"));
        columns.bind(1, t.name);
        int keyParts = 0;
        while (columns.step()) {
            Column c;
            c.name = columns.text(0);
            c.kind = kindOf(columns.text(1), &c.scale);
            // pk is 0 for a column outside the primary key and its place in the key otherwise, so
            // keyParts ends as the number of key columns. The size of t.columns before the append
            // is the index this column is about to get.
            if (columns.integer(2) > 0) {
                ++keyParts;
                if (c.kind == Kind::Integer)
                    t.key = int(t.columns.size());
            }
            if (c.kind == Kind::Money)
                t.money << int(t.columns.size());
            t.columns << c;
        }
        if (keyParts != 1)
            t.key = -1;
        schema.tables << t;
    }
    return schema;
}

// A source's tables: lower-case name -> its spelling, and its columns the same way.
struct SourceTable {
    QString name;
    QHash<QString, QString> columns;
};
using Shape = QHash<QString, SourceTable>;

// The version row's statement on the source, when it has the Info table's
// columns; empty otherwise.
QString versionSql(const Shape& shape)
{
    const auto info = shape.constFind(QStringLiteral("info"));
    if (info == shape.cend())
        return {};
    const QString id = info->columns.value(QStringLiteral("id_info"));
    const QString name = info->columns.value(QStringLiteral("info_name"));
    if (id.isEmpty() || name.isEmpty())
        return {};
    return QStringLiteral("select %1 from %2 where %3 = 2").arg(quoted(name), quoted(info->name), quoted(id));
}

// Passes only a source whose version text equals the program's. Each failing case has its own
// message because the user's next step differs: another database, opening it once, a newer
// program, or an upgrade.
void checkVersion(const Shape& shape, const std::optional<QString>& version, const QString& source)
{
    const QString program = GetVersionString();
    if (shape.isEmpty() || !shape.contains(QStringLiteral("info")))
        throw DbError(QStringLiteral("%1 is not a Tervane database (it has no Info table)").arg(source));
    if (!version)
        throw DbError(QStringLiteral("%1 has no version mark: the program has not opened it yet. Open it in "
                                     "Tervane %2 once (that brings it up to date), then copy it")
                          .arg(source, program));
    if (*version == program)
        return;
    // Versions are compared number by number: 1.10 is newer than 1.9, though as text it sorts
    // before it. A text that does not start with a number gives a null version and gets the
    // upgrade message below.
    const QVersionNumber theirs = QVersionNumber::fromString(*version);
    if (!theirs.isNull() && QVersionNumber::compare(theirs, QVersionNumber::fromString(program)) > 0)
        throw DbError(
            QStringLiteral("%1 is of version %2, newer than this program (%3): copy it with Tervane %2")
                .arg(source, *version, program));
    throw DbError(QStringLiteral("%1 is of version %2, this program is %3. Open it in Tervane %3 once "
                                 "(that upgrades it), then copy it")
                      .arg(source, *version, program));
}

// The source must hold the program's tables and columns, no fewer and no
// more: a column left behind would be data lost.
void checkShape(const Schema& schema, const Shape& shape, const QString& source)
{
    // Faults are collected and thrown as one message, so the user sees the whole difference at
    // once. Names are matched in lower case, so a different use of capitals is no fault.
    QStringList faults;
    QSet<QString> known;
    for (const Table& t : schema.tables) {
        known.insert(t.name.toLower());
        const auto it = shape.constFind(t.name.toLower());
        if (it == shape.cend()) {
            faults << QStringLiteral("no table %1").arg(t.name);
            continue;
        }
        QSet<QString> columns;
        for (const Column& c : t.columns) {
            columns.insert(c.name.toLower());
            if (!it->columns.contains(c.name.toLower()))
                faults << QStringLiteral("no column %1.%2").arg(t.name, c.name);
        }
        QStringList extra;
        for (auto c = it->columns.cbegin(); c != it->columns.cend(); ++c)
            if (!columns.contains(c.key()))
                extra << QStringLiteral("%1.%2").arg(it->name, c.value());
        extra.sort();
        for (const QString& e : extra)
            faults << QStringLiteral("a column %1 the program does not know").arg(e);
    }
    QStringList extra;
    for (auto it = shape.cbegin(); it != shape.cend(); ++it)
        if (!known.contains(it.key()))
            extra << it->name;
    extra.sort();
    for (const QString& e : extra)
        faults << QStringLiteral("a table %1 the program does not know").arg(e);
    if (!faults.isEmpty())
        throw DbError(QStringLiteral("%1 does not hold the tables of Tervane %2: %3")
                          .arg(source, GetVersionString(), faults.join(QStringLiteral("; "))));
}

// The scripts a new database gets: the schema and the view the upgrade makes.
QStringList targetScripts(const Schema& schema)
{
    return {schema.script, PivotViewSql()};
}

// --- PostgreSQL ------------------------------------------------------------------------

Shape serverShape(PgSession& s)
{
    // Only base tables of the current schema are listed: a view, like the one targetScripts adds,
    // would otherwise be reported by checkShape as a table the program does not know.
    const PgResult r = s.exec(QStringLiteral(
        "select c.table_name::text, c.column_name::text from information_schema.columns c "
        "join information_schema.tables t on t.table_schema = c.table_schema and t.table_name = c.table_name "
        "where c.table_schema = current_schema() and t.table_type = 'BASE TABLE' "
        "order by c.table_name, c.ordinal_position"));
    Shape shape;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString table = r.value(i, 0).toString();
        SourceTable& t = shape[table.toLower()];
        t.name = table;
        const QString column = r.value(i, 1).toString();
        t.columns.insert(column.toLower(), column);
    }
    return shape;
}

void refuseFullServer(PgSession& s, const QString& target)
{
    // current_schema() is null when no schema on the search path exists; the listing below would
    // then find nothing and take the database for empty.
    if (s.scalar(QStringLiteral("select current_schema()")).toString().isEmpty())
        throw DbError(QStringLiteral("%1 has no schema to make the tables in (search_path)").arg(target));
    const PgResult r = s.exec(QStringLiteral(
        "select c.relname::text from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = current_schema() and c.relkind in ('r', 'p', 'v', 'm', 'f') order by 1"));
    if (r.rowCount() > 0)
        throw DbError(
            QStringLiteral("%1 already holds tables (%2 of them, %3 among them): the copy goes only "
                           "into an empty database")
                .arg(target)
                .arg(r.rowCount())
                .arg(r.value(0, 0).toString()));
}

// The server's words: the message, its detail and where it arose (COPY
// names the line and column there).
QString serverMessage(const PGresult* r, PGconn* c)
{
    QStringList parts;
    if (r) {
        for (int field : {PG_DIAG_MESSAGE_PRIMARY, PG_DIAG_MESSAGE_DETAIL, PG_DIAG_CONTEXT})
            if (const char* text = PQresultErrorField(r, field))
                parts << QString::fromUtf8(text).trimmed();
    }
    if (parts.isEmpty())
        parts << QString::fromUtf8(PQerrorMessage(c)).trimmed();
    return parts.join(u'\n');
}

// COPY FROM STDIN of one table; `rows` fills the buffer with whole lines and
// returns false when there are no more. A failure on either side ends the
// COPY, so that the connection can still roll back.
void copyIn(PgSession& s, const Table& t, const std::function<bool(QByteArray&)>& rows)
{
    // Works on the raw libpq handle. Once COPY has started, the connection takes no other command
    // until the COPY has ended and PQgetResult has returned null, so both the error path and the
    // normal one drain the results.
    PGconn* c = s.handle();
    const QByteArray sql =
        QStringLiteral("copy %1 (%2) from stdin").arg(quoted(t.name), columnList(t)).toUtf8();
    PGresult* start = PQexec(c, sql.constData());
    if (PQresultStatus(start) != PGRES_COPY_IN) {
        const QString m = serverMessage(start, c);
        PQclear(start);
        throw DbError(QStringLiteral("%1: %2").arg(t.name, m));
    }
    PQclear(start);
    QByteArray buffer;
    bool sent = true;
    try {
        bool more = true;
        while (more && sent) {
            buffer.clear();
            // The last call returns false but may still have filled the buffer, so the buffer is
            // sent before the loop looks at more. An empty table sends nothing here.
            more = rows(buffer);
            if (!buffer.isEmpty())
                sent = PQputCopyData(c, buffer.constData(), int(buffer.size())) == 1;
        }
    } catch (...) {
        // An error text makes the server fail the COPY and drop its rows; ending it with null
        // would keep the rows sent so far in the transaction.
        PQputCopyEnd(c, "abandoned by the client");
        while (PGresult* r = PQgetResult(c))
            PQclear(r);
        throw;
    }
    if (sent)
        sent = PQputCopyEnd(c, nullptr) == 1;
    // The first failure is kept; later results are read and cleared but do not replace it. The
    // server checks values as it reads the lines, so a bad value may show only here and not in the
    // sending loop.
    QString failure = sent ? QString() : serverMessage(nullptr, c);
    while (PGresult* r = PQgetResult(c)) {
        if (failure.isEmpty() && PQresultStatus(r) != PGRES_COMMAND_OK)
            failure = serverMessage(r, c);
        PQclear(r);
    }
    if (!failure.isEmpty())
        throw DbError(QStringLiteral("%1: %2").arg(t.name, failure));
}

// One value as COPY's text format writes it.
void appendCopyText(QByteArray& out, const char* p, qsizetype n)
{
    // Tab separates columns and newline ends a row, so inside a value they go as a backslash and a
    // letter, and a backslash itself is doubled. Working byte by byte suits UTF-8, whose
    // multi-byte characters contain no ASCII bytes.
    for (qsizetype i = 0; i < n; ++i) {
        const char ch = p[i];
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += ch;
        }
    }
}

void appendCopyValue(QByteArray& out, sqlite3_stmt* s, int i, Kind kind, const QByteArray& number)
{
    // SQLite stores a type with each value, not just with the column, so a BOOLEAN or DECIMAL
    // column may hold text. The stored type and the column's kind together choose the form; what
    // does not match goes out as escaped text, for the server to accept or refuse.
    const int type = sqlite3_column_type(s, i);
    if (type == SQLITE_NULL) {
        // A single backslash with N is COPY's null; the same two characters as a stored text go
        // out with the backslash doubled and stay text.
        out += "\\N";
        return;
    }
    const bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    switch (kind) {
    case Kind::Boolean:
        if (numeric) {
            out += sqlite3_column_double(s, i) != 0 ? 't' : 'f';
            return;
        }
        break; // a text: the server reads "t", "yes", "1" ... or refuses it
    case Kind::Integer:
    case Kind::Money:
    case Kind::Float:
        if (numeric) {
            // A money value comes in already formatted by FileReader::fill, so the text added to
            // the sum is the text sent.
            out += number.isNull() ? numberText(s, i) : number;
            return;
        }
        break;
    case Kind::Blob:
        if (type == SQLITE_BLOB) {
            const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(s, i)),
                                   sqlite3_column_bytes(s, i));
            // The backslash is doubled for COPY, which turns it back into one, leaving the \x form
            // that bytea reads: the bytes 01 FF go out as \\x01ff.
            out += "\\\\x";
            out += bytes.toHex();
            return;
        }
        break;
    default:
        break;
    }
    const QByteArray text = columnBytes(s, i);
    appendCopyText(out, text.constData(), text.size());
}

// spelling: the source's names, when it is the source.
Totals serverTotals(PgSession& s, const Table& t, const SourceTable* spelling = nullptr)
{
    auto name = [&](const QString& n) { return quoted(spelling ? spelling->columns.value(n.toLower()) : n); };
    QStringList parts = {QStringLiteral("count(*)")};
    for (int m : t.money)
        parts << QStringLiteral("sum(%1)").arg(name(t.columns[m].name));
    const PgResult r =
        s.exec(QStringLiteral("select %1 from %2")
                   .arg(parts.join(QStringLiteral(", ")), quoted(spelling ? spelling->name : t.name)));
    Totals totals;
    totals.rows = r.value(0, 0).toLongLong();
    // Column 0 is the count, so the sum of money[m] is in column m + 1. sum() gives null for a
    // table without rows or with nulls alone; that becomes an empty Amount, the same start
    // FileReader and fileTotals add from.
    for (int m = 0; m < t.money.size(); ++m)
        totals.sums << (r.isNull(0, m + 1) ? Amount() : amountOf(t, t.money[m], r.text(0, m + 1), [] {
            return QStringLiteral("the sum");
        }));
    return totals;
}

// The last key a table's identity handed out (or was set past), 0 for none.
qint64 serverHighWater(PgSession& s, const SourceTable& t, const QString& key)
{
    // The function parses its first argument as an identifier, so the table name is quoted, but
    // takes the second literally, so the column name is not. Its result is already quoted where
    // needed and can stand in the next statement as it is.
    const QString sequence = s.scalar(QStringLiteral("select pg_get_serial_sequence(:t, :c)"),
                                      {{QStringLiteral("t"), quoted(t.name)}, {QStringLiteral("c"), key}})
                                 .toString();
    if (sequence.isEmpty())
        return 0;
    const PgResult r = s.exec(QStringLiteral("select last_value, is_called from ") + sequence);
    const qint64 last = r.value(0, 0).toLongLong();
    // Until is_called is set, last_value is the key still to come: a sequence set to 58 and not
    // yet used gives 57, and a fresh one starting at 1 gives 0.
    return r.value(0, 1).toBool() ? last : last - 1;
}

// --- SQLite file -> server --------------------------------------------------------------

Shape fileShape(const SqliteDb& db)
{
    Shape shape;
    Statement tables(db,
                     QStringLiteral("select name from sqlite_master where type = 'table' "
                                    "and name not like 'sqlite\\_%' escape '\\'"));
    while (tables.step()) {
        SourceTable t;
        t.name = tables.text(0);
        Statement columns(db, QStringLiteral("select name from pragma_table_info(?1)"));
        columns.bind(1, t.name);
        while (columns.step())
            t.columns.insert(columns.text(0).toLower(), columns.text(0));
        shape.insert(t.name.toLower(), t);
    }
    return shape;
}

std::optional<QString> fileVersion(const SqliteDb& db, const Shape& shape)
{
    const QString sql = versionSql(shape);
    if (sql.isEmpty())
        return std::nullopt;
    Statement s(db, sql);
    if (!s.step() || s.isNull(0))
        return std::nullopt;
    return s.text(0);
}

// Reads a file's rows for COPY, adding up what the checks compare.
class FileReader {
public:
    // Keeps a reference to t and a statement on db, so both must outlive the reader. The select
    // names the columns in the program's order with the source's spelling, so column i of a row is
    // t.columns[i] even when the file has them in another order.
    FileReader(const SqliteDb& db, const Table& t, const SourceTable& source)
        : m_t(t)
    {
        QStringList names;
        for (const Column& c : t.columns)
            names << quoted(source.columns.value(c.name.toLower()));
        m_select.emplace(db,
                         QStringLiteral("select %1 from %2 order by rowid")
                             .arg(names.join(QStringLiteral(", ")), quoted(source.name)));
        m_totals.sums.resize(t.money.size());
        // With money columns at 3 and 5, m_isMoney holds 0 at 3, 1 at 5 and -1 elsewhere.
        m_isMoney.fill(-1, t.columns.size());
        for (int m = 0; m < t.money.size(); ++m)
            m_isMoney[t.money[m]] = m;
    }

    // About a megabyte of lines at a time.
    bool fill(QByteArray& out)
    {
        // Appends whole rows until the buffer has reached 1,048,576 bytes; the size is tested
        // between rows, so the last row may go past it. False means the table is finished, though
        // out may hold its final rows.
        sqlite3_stmt* s = m_select->get();
        const int n = int(m_t.columns.size());
        while (out.size() < (1 << 20)) {
            if (!m_select->step())
                return false;
            ++m_totals.rows;
            for (int i = 0; i < n; ++i) {
                if (i)
                    out += '\t';
                QByteArray number;
                if (m_isMoney[i] >= 0 && sqlite3_column_type(s, i) != SQLITE_NULL) {
                    number = numberText(s, i);
                    m_totals.sums[m_isMoney[i]].add(amountOf(m_t, i, number, [&] { return where(s); }));
                }
                appendCopyValue(out, s, i, m_t.columns[i].kind, number);
            }
            out += '\n';
        }
        return true;
    }

    const Totals& totals() const { return m_totals; }

private:
    QString where(sqlite3_stmt* s) const
    {
        if (m_t.key < 0)
            return QStringLiteral("row %1").arg(m_totals.rows);
        return QStringLiteral("%1 = %2").arg(m_t.columns[m_t.key].name,
                                             QString::fromUtf8(numberText(s, m_t.key)));
    }

    const Table& m_t;
    std::optional<Statement> m_select;
    Totals m_totals;
    QList<int> m_isMoney; // column -> index in Table::money, or -1
};

DatabaseCopyResult fileToServer(const Schema& schema, const QString& from, const QString& to,
                                const DatabaseCopyOptions& options, const DatabaseCopyLastStep& lastStep)
{
    const QFileInfo file(from);
    if (!file.exists())
        throw DbError(QStringLiteral("The file %1 does not exist").arg(from));
    if (!file.isFile())
        throw DbError(QStringLiteral("%1 is not a file").arg(from));
    SqliteDb source;
    Shape shape;
    std::optional<QString> version;
    try {
        source.open(from, SQLITE_OPEN_READONLY);
        // One read transaction: every table as it was at one moment.
        source.exec(QStringLiteral("begin"));
        // The begin alone takes no snapshot; this first read does. The transaction stays open to
        // the end of the copy, so the row counts taken after it see the same rows as the reader.
        shape = fileShape(source);
        version = fileVersion(source, shape);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Cannot read %1: %2").arg(from, e.message()));
    }
    checkVersion(shape, version, from);
    checkShape(schema, shape, from);

    PgSession target;
    target.open(to);
    refuseFullServer(target, to);

    DatabaseCopyResult result;
    // PostgreSQL rolls back created tables too, so schema, rows, counters and checks share this
    // one transaction, and a failure leaves the database as empty as it was.
    target.begin();
    try {
        kit::SqlDialect dialect;
        kit::pg::schema::create(target, dialect, targetScripts(schema), options.locale);
        // The rows a new database starts with are the source's to give.
        QStringList clear;
        for (const Table& t : schema.tables)
            clear << QStringLiteral("delete from ") + quoted(t.name);
        target.execScript(clear);

        QHash<QString, Totals> copied;
        for (const Table& t : schema.tables) {
            const SourceTable& st = shape[t.name.toLower()];
            FileReader reader(source, t, st);
            copyIn(target, t, [&](QByteArray& out) { return reader.fill(out); });
            copied.insert(t.name, reader.totals());
            result.tables << DatabaseCopyResult::Table {t.name, reader.totals().rows};
            result.rows += reader.totals().rows;
            if (options.progress)
                options.progress(t.name, reader.totals().rows);
        }

        kit::pg::schema::resetIdentities(target);
        // A key the file handed out once (its row deleted since) stays used.
        QHash<QString, qint64> highWater;
        Statement hasSequence(
            source, QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_sequence'"));
        // SQLite makes sqlite_sequence only with the first AUTOINCREMENT table, and a select on a
        // table that does not exist would fail, so its presence is asked first.
        if (hasSequence.step() && hasSequence.integer(0) > 0) {
            Statement seq(source, QStringLiteral("select name, seq from sqlite_sequence"));
            while (seq.step())
                highWater.insert(seq.text(0).toLower(), seq.integer(1));
        }
        for (const Table& t : schema.tables) {
            const qint64 hw = highWater.value(t.name.toLower());
            if (!t.autoincrement || t.key < 0 || hw <= 0)
                continue;
            const QString key = t.columns[t.key].name;
            // The last argument, false, makes the value the next key handed out. If the file had
            // given out 57 and the highest row left is 55, the counter is set to 58; without the
            // file's mark, 56 and 57 would be used again.
            target.exec(QStringLiteral("select setval(pg_get_serial_sequence(:t, :c), "
                                       "greatest(coalesce(max(%1), 0), :hw) + 1, false) from %2")
                            .arg(quoted(key), quoted(t.name)),
                        {{QStringLiteral("t"), quoted(t.name)},
                         {QStringLiteral("c"), key},
                         {QStringLiteral("hw"), hw}});
        }

        for (const Table& t : schema.tables) {
            // The rows as the file counts them, not as the reader saw them.
            Totals expected = copied.value(t.name);
            Statement count(source,
                            QStringLiteral("select count(*) from ") + quoted(shape[t.name.toLower()].name));
            count.step();
            expected.rows = count.integer(0);
            compareTotals(t, expected, serverTotals(target, t));
        }
        // Runs inside the transaction and after the checks, so an exception from the caller's step
        // undoes the whole copy.
        if (lastStep)
            lastStep(target);
        target.commit();
    } catch (...) {
        try {
            target.rollback();
        } catch (const DbError&) {
            // The failure that got here is the one to tell.
        }
        throw;
    }
    return result;
}

// --- server -> SQLite file --------------------------------------------------------------

// A new file next to the target, made here so that nothing else is ever
// overwritten; renamed to the target once the copy is committed.
QString makePartFile(const QString& target)
{
    for (int n = 0; n < 100; ++n) {
        // The names tried are the target with .part, then with .1.part up to .99.part. NewOnly
        // makes open fail on an existing file, so a name is claimed by creating it, with no gap
        // between a test and the creation.
        const QString name = target + (n ? QStringLiteral(".%1.part").arg(n) : QStringLiteral(".part"));
        QFile f(name);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!QFileInfo::exists(name))
            throw DbError(QStringLiteral("Cannot create the file %1: %2").arg(name, f.errorString()));
    }
    throw DbError(QStringLiteral("Cannot create a file next to %1").arg(target));
}

// Binds one value of the server's text to an insert.
void bindServerValue(sqlite3_stmt* s, int param, const PGresult* r, int row, int col, Kind kind)
{
    // Values are expected in the server's text form. A case that can bind a native type returns; a
    // value that does not parse breaks out and is bound as text at the end, where the column's
    // affinity decides how it is stored.
    if (PQgetisnull(r, row, col)) {
        sqlite3_bind_null(s, param);
        return;
    }
    const char* p = PQgetvalue(r, row, col);
    int n = PQgetlength(r, row, col);
    const QByteArrayView text(p, n);
    bool ok = false;
    switch (kind) {
    case Kind::Integer: {
        const qint64 v = text.toLongLong(&ok);
        if (ok) {
            sqlite3_bind_int64(s, param, v);
            return;
        }
        break;
    }
    case Kind::Float: {
        const double v = text.toDouble(&ok);
        if (ok) {
            sqlite3_bind_double(s, param, v);
            return;
        }
        break;
    }
    case Kind::Boolean:
        if (PQftype(r, col) == 16 /* bool */) {
            sqlite3_bind_int(s, param, p[0] == 't' ? 1 : 0);
            return;
        }
        break;
    case Kind::Date:
        // Stored dates are ISO text, the date alone when the time is midnight.
        if (n == 19 && std::memcmp(p + 10, " 00:00:00", 9) == 0)
            n = 10;
        break;
    case Kind::Blob:
        if (PQftype(r, col) == 17 /* bytea */ && n >= 2 && p[0] == '\\' && p[1] == 'x') {
            // The two leading characters are skipped; the rest are hex digits, two for each byte.
            // SQLITE_TRANSIENT has SQLite copy the bytes, which is needed because this QByteArray
            // is gone before the insert runs.
            const QByteArray bytes = QByteArray::fromHex(QByteArray(p + 2, n - 2));
            sqlite3_bind_blob(s, param, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            return;
        }
        break;
    case Kind::Money: // the column's affinity makes it a number, as the program's own writes
    case Kind::Text:
        break;
    }
    sqlite3_bind_text(s, param, p, n, SQLITE_TRANSIENT);
}

Totals fileTotals(const SqliteDb& db, const Table& t)
{
    Totals totals;
    totals.sums.resize(t.money.size());
    Statement count(db, QStringLiteral("select count(*) from ") + quoted(t.name));
    count.step();
    totals.rows = count.integer(0);
    if (t.money.isEmpty())
        return totals;
    QStringList names;
    for (int m : t.money)
        names << quoted(t.columns[m].name);
    // The values are added one by one as Amounts instead of with SQLite's sum(), which adds stored
    // reals in binary floating point and could differ from the server's sum in the last digits.
    // Nulls are skipped, as the server's sum() does.
    Statement values(
        db, QStringLiteral("select %1 from %2").arg(names.join(QStringLiteral(", ")), quoted(t.name)));
    qint64 row = 0;
    while (values.step()) {
        ++row;
        for (int m = 0; m < t.money.size(); ++m)
            if (!values.isNull(m))
                totals.sums[m].add(amountOf(t, t.money[m], numberText(values.get(), m),
                                            [&] { return QStringLiteral("row %1 of the copy").arg(row); }));
    }
    return totals;
}

// Everything on the new file, in one transaction committed at the end.
void fillFile(const SqliteDb& target, PgSession& source, Shape& shape, const Schema& schema,
              const DatabaseCopyOptions& options, DatabaseCopyResult* result)
{
    target.exec(QStringLiteral("begin immediate"));
    for (const QString& script : targetScripts(schema))
        target.exec(script);
    // Counts on the schema having an AUTOINCREMENT table, without which sqlite_sequence would not
    // exist. Deleting a table's rows does not lower its counter, so the counters are emptied as
    // well.
    QStringList clear = {QStringLiteral("delete from sqlite_sequence;")};
    for (const Table& t : schema.tables)
        clear << QStringLiteral("delete from %1;").arg(quoted(t.name));
    target.exec(clear.join(u'\n'));

    for (const Table& t : schema.tables) {
        const SourceTable& st = shape[t.name.toLower()];
        QStringList names, params;
        // names has the source's spelling for the select, params the numbers ?1, ?2 and so on.
        // Both follow t.columns, as columnList does, so result column c goes to parameter c + 1.
        for (const Column& c : t.columns) {
            names << quoted(st.columns.value(c.name.toLower()));
            params << QStringLiteral("?%1").arg(params.size() + 1);
        }
        Statement insert(target,
                         QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(quoted(t.name), columnList(t), params.join(QStringLiteral(", "))));
        const QString order = t.key >= 0 ? QStringLiteral(" order by ") + names[t.key] : QString();
        // A cursor leaves the table on the server and lets it come in batches. It lives only
        // inside a transaction, the one serverToFile has begun, and is closed after each table
        // because the next one uses the same name.
        source.execScript({QStringLiteral("declare tervane_copy no scroll cursor for select %1 from %2%3")
                               .arg(names.join(QStringLiteral(", ")), quoted(st.name), order)});
        qint64 rows = 0;
        for (;;) {
            PgResult batch = source.exec(QStringLiteral("fetch forward 10000 from tervane_copy"));
            const PGresult* r = batch.handle();
            const int n = batch.rowCount();
            for (int row = 0; row < n; ++row) {
                for (int c = 0; c < int(t.columns.size()); ++c)
                    bindServerValue(insert.get(), c + 1, r, row, c, t.columns[c].kind);
                try {
                    insert.step();
                } catch (const DbError& e) {
                    const QString key = t.key >= 0
                        ? QStringLiteral(" (%1 = %2)")
                              .arg(t.columns[t.key].name, batch.value(row, t.key).toString())
                        : QString();
                    throw DbError(QStringLiteral("%1%2: %3").arg(t.name, key, e.message()));
                }
                // A statement that has run must be reset before it takes new values.
                insert.reset();
            }
            rows += n;
            // A batch short of 10,000 is the last: 25,000 rows take three fetches, and exactly
            // 20,000 take a third that is empty.
            if (n < 10000)
                break;
        }
        source.execScript({QStringLiteral("close tervane_copy")});
        result->tables << DatabaseCopyResult::Table {t.name, rows};
        result->rows += rows;
        if (options.progress)
            options.progress(t.name, rows);
    }

    // A key the server handed out once (its row deleted since) stays used.
    Statement raise(target, QStringLiteral("update sqlite_sequence set seq = max(seq, ?2) where name = ?1"));
    Statement add(target, QStringLiteral("insert into sqlite_sequence (name, seq) values (?1, ?2)"));
    for (const Table& t : schema.tables) {
        if (!t.autoincrement || t.key < 0)
            continue;
        const SourceTable& st = shape[t.name.toLower()];
        const qint64 hw = serverHighWater(source, st, st.columns.value(t.columns[t.key].name.toLower()));
        if (hw <= 0)
            continue;
        raise.bind(1, t.name);
        sqlite3_bind_int64(raise.get(), 2, hw);
        raise.step();
        raise.reset();
        // No changed row means the table has no counter yet, as when it received no rows; one is
        // then added. With 57 handed out on the server and 55 the highest copied key, seq rises
        // from 55 to 57 and the next key is 58.
        if (sqlite3_changes(target.get()) == 0) {
            add.bind(1, t.name);
            sqlite3_bind_int64(add.get(), 2, hw);
            add.step();
            add.reset();
        }
    }

    // Compared before the commit, while the source still reads its snapshot, so rows written on
    // the server meanwhile do not count as a difference. A mismatch throws, and serverToFile
    // removes the file.
    for (const Table& t : schema.tables)
        compareTotals(t, serverTotals(source, t, &shape[t.name.toLower()]), fileTotals(target, t));
    target.exec(QStringLiteral("commit"));
}

DatabaseCopyResult serverToFile(const Schema& schema, const QString& from, const QString& to,
                                const DatabaseCopyOptions& options)
{
    // Tested early to spare the work; the rename at the end refuses again, since QFile::rename
    // does not replace an existing file.
    if (QFileInfo::exists(to))
        throw DbError(QStringLiteral("The file %1 already exists: the copy makes a new file only").arg(to));

    PgSession source;
    source.open(from);
    // Every table as it was at one moment.
    source.execScript({QStringLiteral("begin transaction isolation level repeatable read read only")});
    Shape shape = serverShape(source);
    std::optional<QString> version;
    if (const QString sql = versionSql(shape); !sql.isEmpty()) {
        const PgResult r = source.exec(sql);
        if (r.rowCount() > 0 && !r.isNull(0, 0))
            version = r.value(0, 0).toString();
    }
    checkVersion(shape, version, from);
    checkShape(schema, shape, from);

    const QString part = makePartFile(to);
    DatabaseCopyResult result;
    SqliteDb target;
    try {
        // Opened without the create flag: makePartFile has made the file, and SQLite takes an
        // empty file as an empty database.
        target.open(part, SQLITE_OPEN_READWRITE);
        fillFile(target, source, shape, schema, options, &result);
        target.close();
        if (!QFile::rename(part, to)) {
            QFile::remove(part);
            throw DbError(
                QStringLiteral("Cannot make the file %1 (it appeared meanwhile, or the folder refuses it)")
                    .arg(to));
        }
    } catch (...) {
        // Closed before it is removed, since Windows may refuse to delete an open file; a journal
        // of the broken transaction may remain beside it.
        target.close();
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
        throw;
    }
    return result;
}

} // namespace

DatabaseCopyResult CopyDatabase(const QString& from, const QString& to, const DatabaseCopyOptions& options,
                                const DatabaseCopyLastStep& lastStep)
{
    const bool fromServer = kit::Connection::isServerAddress(from);
    const bool toServer = kit::Connection::isServerAddress(to);
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
        throw DbError(QStringLiteral("Both the source and the target must be named"));
    if (fromServer == toServer)
        throw DbError(
            QStringLiteral("One of the two must be a database server's address and the other a file"));
    // The schema must outlive the copy, because FileReader keeps references into its tables.
    // lastStep goes only to fileToServer; in the other direction it is not called.
    const Schema schema = programSchema();
    return fromServer ? serverToFile(schema, from, to, options)
                      : fileToServer(schema, from, to, options, lastStep);
}
