#include "BackgroundRead.h"
#include "DataSet.h"
#include "DataSetSlices.h"
#include "DataSetSupport.h"
#include "DataSource.h"
#include "FilterExpression.h"

#include "SqlDialect.h"
#include "pg/PgSession.h"

#include "kit/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

namespace kit {

using detail::splitNames;
using detail::Stmt;

namespace {

// Finds the type by looking for parts of words in the declaration, so the order of the tests
// decides when several match. SQLite gives a null declaration for an expression such as a sum;
// that column, like one with a word not listed here, comes back as String with known false.
FieldType typeFromDecl(const char* decl, int* size, bool* known)
{
    *size = 0;
    *known = decl != nullptr;
    if (!decl)
        return FieldType::String;
    QByteArray d = QByteArray(decl).toUpper();
    int open = int(d.indexOf('('));
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB")) {
        // VARCHAR(40) has its bracket at 7 and the closing one at 10, so two characters from 8 are
        // taken and the size is 40. Text that is no plain number gives 0.
        if (open >= 0)
            *size = d.mid(open + 1, d.indexOf(')') - open - 1).trimmed().toInt();
        return FieldType::String;
    }
    if (d.contains("BOOL"))
        return FieldType::Boolean;
    if (d.contains("DATE") || d.contains("TIME"))
        return FieldType::DateTime;
    if (d.contains("DEC") || d.contains("NUMERIC") || d.contains("MONEY") || d.contains("CURRENCY"))
        return FieldType::Decimal;
    if (d.contains("INT"))
        return FieldType::Integer;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB"))
        return FieldType::Float;
    *known = false;
    return FieldType::String;
}

// Fills the cells of a statement's rows, by the fields' types; a column of
// unknown declared type takes what the engine holds and notes which kinds
// it saw.
class CellReader {
public:
    // Single bits, so that one column can note several kinds: integers and floats together give 3.
    enum Kind { Integer = 1, Float = 2, Text = 4 };

    CellReader(sqlite3_stmt* st, std::vector<FieldType> types, std::vector<char> unknown, RowStore& rows)
        : m_st(st)
        , m_types(std::move(types))
        , m_unknown(std::move(unknown))
        , m_rows(&rows)
        , m_seen(m_types.size(), 0)
    { }

    // The rows of a later slice go to a store of the first one's columns:
    // a column of unknown type keeps the form it took, a value of another
    // kind is kept apart until the read settles the type.
    void moveTo(RowStore& rows)
    {
        m_rows = &rows;
        m_kindsTaken = true;
    }

    // The cell is still null: a null stays as it is.
    void read(int row, int i)
    {
        const int ct = sqlite3_column_type(m_st, i);
        if (ct == SQLITE_NULL)
            return;
        if (m_unknown[size_t(i)]) {
            // The column takes the form of its first value; values of
            // another kind are kept apart until the read settles the type.
            const int kind = ct == SQLITE_INTEGER ? Integer : ct == SQLITE_FLOAT ? Float : Text;
            if (m_seen[size_t(i)] == 0 && !m_kindsTaken)
                m_rows->setKind(i,
                                kind == Integer     ? CellKind::Integer
                                    : kind == Float ? CellKind::Real
                                                    : CellKind::Text);
            m_seen[size_t(i)] |= kind;
            if (kind == Integer) {
                m_rows->setInteger(row, i, sqlite3_column_int64(m_st, i));
            } else if (kind == Float) {
                m_rows->setReal(row, i, sqlite3_column_double(m_st, i));
            } else {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
                m_rows->setUtf8(row, i, t, sqlite3_column_bytes(m_st, i));
            }
            return;
        }
        switch (m_types[size_t(i)]) {
        case FieldType::Integer:
            if (ct == SQLITE_INTEGER)
                m_rows->setInteger(row, i, sqlite3_column_int64(m_st, i));
            else
                m_rows->setInteger(row, i, qint64(std::llround(sqlite3_column_double(m_st, i))));
            break;
        case FieldType::Float:
            m_rows->setReal(row, i, sqlite3_column_double(m_st, i));
            break;
        case FieldType::Decimal:
            m_rows->setReal(row, i, format::roundMoney(sqlite3_column_double(m_st, i)));
            break;
        case FieldType::Boolean:
            m_rows->setBoolean(row, i, sqlite3_column_int(m_st, i) != 0);
            break;
        case FieldType::DateTime:
        case FieldType::String: {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
            m_rows->setUtf8(row, i, t, sqlite3_column_bytes(m_st, i));
            break;
        }
        }
    }

    // Per column: the Kind bits of the values seen in unknown columns.
    const std::vector<int>& seenKinds() const { return m_seen; }

private:
    sqlite3_stmt* m_st;
    std::vector<FieldType> m_types;
    std::vector<char> m_unknown;
    RowStore* m_rows;
    std::vector<int> m_seen;
    bool m_kindsTaken = false;
};

} // namespace

// Reading the rows of the statement and settling the fields from it.

void DataSet::buildFields(void* stmtPtr)
{
    // A column whose name was there before keeps its Field object, so pointers to it and settings
    // not assigned below survive a reopen. Fields that nobody takes over are destroyed with the
    // old list on return.
    auto* st = static_cast<sqlite3_stmt*>(stmtPtr);
    const int n = sqlite3_column_count(st);
    std::vector<std::unique_ptr<Field>> old;
    old.swap(m_fields);
    forgetFieldNames();
    const QString table = updateTable();
    Connection* c = connection();
    const bool view = !table.isEmpty() && c->isView(table);
    QStringList viewCols = view ? c->columnNames(table) : QStringList();

    for (int i = 0; i < n; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(st, i));
        int size = 0;
        bool known = false;
        FieldType t = typeFromDecl(sqlite3_column_decltype(st, i), &size, &known);
        std::unique_ptr<Field> f = takeOldField(old, name);
        if (f) {
            f->m_type = t;
            f->m_size = size;
            f->m_index = i;
        } else {
            f = std::make_unique<Field>(this, name, t, size, i);
        }
        f->m_name = name;
        f->m_calculated = false;
        // SQLite reports the table and column behind an alias: for SELECT Name AS N FROM T with T
        // as the update table, the name is N and the origin Name. An expression has neither.
        const char* tn = sqlite3_column_table_name(st, i);
        const char* on = sqlite3_column_origin_name(st, i);
        QString origin;
        // SQLite looks through a view to the base table, so a column read from a view does not
        // match the view's name here; it is matched by its own name instead. Columns that fit
        // neither way keep an empty origin.
        if (tn && on && QString::fromUtf8(tn).compare(table, Qt::CaseInsensitive) == 0)
            origin = QString::fromUtf8(on);
        else if (view && viewCols.contains(name, Qt::CaseInsensitive))
            origin = name;
        f->m_origin = origin;
        // Unknown declared types are settled from the values (see readRows).
        if (!known)
            f->m_size = -1;
        m_fields.push_back(std::move(f));
    }
    // Called after the loop, because calculated fields take the positions behind all the columns.
    addCalculatedFields(old);
}

// Moves the field out and leaves a null in its slot, which later searches skip. If a statement
// returns the same name twice, the first column gets the old field and the second a new one.
std::unique_ptr<Field> DataSet::takeOldField(std::vector<std::unique_ptr<Field>>& old, const QString& name)
{
    for (auto& f : old)
        if (f && f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return std::move(f);
    return nullptr;
}

void DataSet::addCalculatedFields(std::vector<std::unique_ptr<Field>>& old)
{
    // A definition is a template: its label, visibility, width and text handler are copied when
    // the field is first made. A field carried over from the old list keeps what it has.
    for (auto& def : m_calcDefs) {
        std::unique_ptr<Field> f = takeOldField(old, def->fieldName());
        if (!f) {
            f = std::make_unique<Field>(this, def->fieldName(), def->dataType(), def->size(), 0);
            f->m_label = def->m_label;
            f->m_visible = def->m_visible;
            f->m_displayWidth = def->m_displayWidth;
            f->onGetText = def->onGetText;
        }
        // With five columns read, the first calculated field gets index 5, and its cell follows
        // theirs in the row.
        f->m_index = int(m_fields.size());
        f->m_calculated = true;
        f->m_origin.clear();
        m_fields.push_back(std::move(f));
    }
}

// Hands out the kept statement while connection and text are unchanged, and otherwise prepares a
// new one. It stays owned by m_kept, so callers reset it and leave finalizing to dropStatement.
sqlite3_stmt* DataSet::statementFor(Connection* c, bool fresh)
{
    if (m_kept.st && (fresh || m_kept.connection != c || m_kept.sql != m_commandText))
        dropStatement();
    if (m_kept.st)
        return m_kept.st;
    sqlite3* h = c->handle();
    const QByteArray sql = m_commandText.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        // After a failed prepare st is null, and finalizing null does nothing, so the message
        // fetched next is still that of the prepare.
        sqlite3_finalize(st);
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    }
    // SQLite reports success with a null statement when the text holds nothing but blanks or
    // comments.
    if (!st)
        throw DbError(QStringLiteral("The statement is empty."));
    m_kept.st = st;
    m_kept.sql = m_commandText;
    m_kept.connection = c;
    // SQLite does not fully close a database while statements on it are unfinalized, so the
    // statement goes as soon as the connection announces its closing.
    m_kept.closing = connect(c, &Connection::closing, this, [this] { dropStatement(); });
    return st;
}

void DataSet::dropStatement()
{
    cancelRead();
    if (m_kept.st)
        sqlite3_finalize(m_kept.st);
    QObject::disconnect(m_kept.closing);
    m_kept = KeptStatement();
}

void DataSet::readRows()
{
    // A read going on is given up: this one replaces its rows.
    cancelRead();
    Connection* c = connection();
    if (!c->isOpen())
        c->open();
    const QVariantMap params = masterParams();

    // An open prepares anew, so that the fields come from the columns as
    // the schema has them now; the re-reads of an open data set reuse the
    // statement (the engine prepares it again itself after a schema change).
    const bool firstBuild = m_fields.empty() || m_state == DataSetState::Inactive;
    ReadRows read;
    // The database as the rows were read: on a server taken before them, so
    // a change after it makes the next stamp differ.
    Connection::ChangeStamp stamp;
    // A read whose first slice did not bring the last row.
    std::shared_ptr<SliceState> sliced;
    if (c->isServer()) {
        stamp = c->changeStamp(false);
        c->logStatement(m_commandText);
        // Over a cursor in a transaction of its own, so only outside any.
        if (m_readInBackground && !c->serverSession()->inTransaction()) {
            try {
                sliced = beginServerSlices(c, params, firstBuild);
                if (readServerUntil(*sliced, read.rows,
                                    BackgroundRead::deadlineAfter(BackgroundRead::kFirstSliceMs))) {
                    orderByServerKey(read.rows);
                    sliced.reset();
                } else {
                    sliced->stamp = stamp;
                }
            } catch (const pg::PgError& e) {
                endServerSlices(c);
                if (e.kind() == pg::PgError::Kind::LockTimeout)
                    throw DbBusyError(e.message());
                throw;
            } catch (...) {
                endServerSlices(c);
                throw;
            }
        } else {
            readServerRows(c, params, firstBuild, read);
        }
    } else {
        sqlite3_stmt* st = statementFor(c, firstBuild);
        // A read that may go on after open keeps no transaction waiting for
        // it: only one begun outside any.
        if (m_readInBackground && sqlite3_get_autocommit(c->handle()))
            sliced = newSliceState(st);
        try {
            bindNamedParams(st, params);
            if (firstBuild)
                buildFields(st);
            if (sliced) {
                c->logStatement(m_commandText);
                read.rows.reset(cellKinds());
                const bool last = readRowsUntil(*sliced, read.rows,
                                                BackgroundRead::deadlineAfter(BackgroundRead::kFirstSliceMs));
                read.seen = sliced->seen;
                if (last)
                    sliced.reset(); // an ordinary read after all
            } else {
                c->joinReadBatch();
                c->logStatement(m_commandText);
                std::vector<FieldType> types;
                std::vector<char> unknown;
                for (const auto& f : m_fields) {
                    types.push_back(f->dataType());
                    unknown.push_back(!f->isCalculated() && f->m_size == -1);
                }
                read.rows.reset(cellKinds());
                readAllRows(st, types, unknown, read);
            }
            // The pager's mark as this read found the file.
            if (!sliced)
                stamp = c->changeStamp(false);
        } catch (...) {
            // No read lock outlives the read. A busy engine is tried again with
            // the same statement; any other failure prepares anew next time.
            if ((sqlite3_reset(st) & 0xff) != SQLITE_BUSY)
                dropStatement();
            throw;
        }
        if (!sliced)
            sqlite3_reset(st);
    }
    // A read going on settles the types from its first rows for now.
    installRows(std::move(read), sliced != nullptr);
    const DataSet* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    m_masterRead.valid = true;
    m_masterRead.master = master;
    m_masterRead.serial = master ? master->m_rowsSerial : 0;
    m_masterRead.params = params;
    m_readStamp = stamp;
    if (sliced)
        readOnInBackground(c, std::move(sliced));
}

std::vector<CellKind> DataSet::cellKinds() const
{
    std::vector<CellKind> kinds;
    kinds.reserve(m_fields.size());
    for (const auto& f : m_fields)
        kinds.push_back(!f->isCalculated() && f->m_size == -1 ? CellKind::Variant
                                                              : cellKindOf(f->dataType()));
    return kinds;
}

void DataSet::installRows(ReadRows&& read, bool more)
{
    settleComputedTypes(read.rows, read.seen);
    read.rows.numberRows(m_nextId);
    m_nextId += Bookmark(read.rows.rowCount());
    // Trimmed now, the store would grow again by a copy of every row at
    // the next slice; the read's end trims it.
    if (!more)
        read.rows.finish();
    m_rows = std::move(read.rows);
    for (int r = 0, n = m_rows.rowCount(); r < n; ++r)
        computeCalc(r);
    compileSortAfterRead();
    m_filterBound = false;
    if (m_filtered && m_filterTree) {
        QString unknownName =
            m_filterTree->bind([this](const QString& nm) -> const Field* { return findField(nm); });
        m_filterBound = unknownName.isEmpty();
    }
    rebuildView(0);
}

QString DataSet::serverStatement(Connection* c)
{
    if (m_serverText.commandText == m_commandText && !m_serverText.statement.isEmpty())
        return m_serverText.statement;
    QString sql = c->dialect()->toPostgres(m_commandText).trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    const QString lower = sql.toLower();
    const QString table = updateTable();
    if (lower.startsWith(QLatin1String("select")) && !lower.contains(QLatin1String("order by")) &&
        !lower.contains(QLatin1String(" group by ")) && !lower.contains(QLatin1String(" union ")) &&
        !table.isEmpty()) {
        QString key = c->primaryKey(table);
        if (key.isEmpty() && c->isView(table) && table.endsWith(QLatin1String("View"), Qt::CaseInsensitive)) {
            const QString guess = QStringLiteral("ID_") + table.left(table.size() - 4);
            for (const QString& col : c->columnNames(table))
                if (col.compare(guess, Qt::CaseInsensitive) == 0)
                    key = col;
        }
        // Only where the key is among the columns read.
        const int from = lower.indexOf(QLatin1String(" from "));
        const QString list = from > 0 ? lower.left(from) : QString();
        const bool star = QStringView(list).mid(6).trimmed() == QLatin1String("*");
        // A list of plain columns only: an aggregate gives one row anyway.
        const bool plain = !list.contains(QLatin1Char('(')) && !list.contains(QLatin1String("distinct"));
        m_serverText.orderKey.clear();
        if (!key.isEmpty() &&
            (star || (plain && list.contains(QLatin1Char('"') + key.toLower() + QLatin1Char('"')))))
            m_serverText.orderKey = key;
    } else {
        m_serverText.orderKey.clear();
    }
    m_serverText.commandText = m_commandText;
    m_serverText.statement = sql;
    return sql;
}

namespace {

// Runs read(from, to) over [0, count) in a few parts at once when there are
// enough rows: making a large result's values is most of the client's share
// of a read, and each part only reads the result.
int partsFor(int count)
{
    constexpr int kRowsPerPart = 20000;
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(std::min(cores, count / kRowsPerPart), 1, 4);
}

// read(part, from, to) for each of parts parts.
void readInParts(int count, int parts, const std::function<void(int, int, int)>& read)
{
    if (parts == 1) {
        read(0, 0, count);
        return;
    }
    std::vector<std::exception_ptr> failed(static_cast<size_t>(parts));
    std::vector<std::thread> threads;
    auto part = [&](int p) {
        try {
            read(p, int(qint64(count) * p / parts), int(qint64(count) * (p + 1) / parts));
        } catch (...) {
            failed[size_t(p)] = std::current_exception();
        }
    };
    int inline_from = parts;
    for (int p = 1; p < parts; ++p) {
        try {
            threads.emplace_back(part, p);
        } catch (const std::system_error&) {
            inline_from = p; // no thread to be had: the rest here
            break;
        }
    }
    part(0);
    for (int p = inline_from; p < parts; ++p)
        part(p);
    for (auto& t : threads)
        t.join();
    for (const auto& e : failed)
        if (e)
            std::rethrow_exception(e);
}

} // namespace

void DataSet::readServerRows(Connection* c, const QVariantMap& params, bool build, ReadRows& out)
{
    pg::PgSession* session = c->serverSession();
    const QString sql = serverStatement(c);
    pg::PgResult result;
    try {
        result = session->exec(sql, params);
    } catch (const pg::PgError& e) {
        if (e.kind() == pg::PgError::Kind::LockTimeout)
            throw DbBusyError(e.message());
        throw;
    }
    if (build)
        buildServerFields(c, result);
    appendServerRows(result, out.rows);
    orderByServerKey(out.rows);
}

void DataSet::buildServerFields(Connection* c, const pg::PgResult& result)
{
    std::vector<std::unique_ptr<Field>> old;
    old.swap(m_fields);
    forgetFieldNames();
    const QString table = updateTable();
    const bool view = !table.isEmpty() && c->isView(table);
    const QStringList viewCols = view ? c->columnNames(table) : QStringList();
    const QList<pg::PgColumn>& cols = result.columns();
    for (int i = 0; i < cols.size(); ++i) {
        const pg::PgColumn& col = cols[i];
        std::unique_ptr<Field> f = takeOldField(old, col.name);
        if (f) {
            f->m_type = col.type;
            f->m_size = col.size;
            f->m_index = i;
        } else {
            f = std::make_unique<Field>(this, col.name, col.type, col.size, i);
        }
        f->m_name = col.name;
        f->m_calculated = false;
        QString origin;
        if (!col.table.isEmpty() && col.table.compare(table, Qt::CaseInsensitive) == 0)
            origin = col.column;
        else if (view && viewCols.contains(col.name, Qt::CaseInsensitive))
            origin = col.name;
        f->m_origin = origin;
        m_fields.push_back(std::move(f));
    }
    addCalculatedFields(old);
}

void DataSet::appendServerRows(pg::PgResult& result, RowStore& out)
{
    const int n = std::min(result.columnCount(), int(m_fields.size()));
    const int width = std::max(result.columnCount(), 1);
    std::vector<char> money(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        money[size_t(i)] = m_fields[size_t(i)]->dataType() == FieldType::Decimal;
    const int count = result.rowCount();
    // A fresh store takes the fields' columns; rows of a later fetch go
    // into columns of the form the first took.
    if (out.columnCount() == 0)
        out.reset(cellKinds());
    std::vector<CellKind> kinds(static_cast<size_t>(out.columnCount()));
    for (int i = 0; i < out.columnCount(); ++i)
        kinds[size_t(i)] = out.kind(i);
    const int parts = partsFor(count);
    std::vector<RowStore> stores(static_cast<size_t>(parts));
    readInParts(count, parts, [&](int part, int from, int to) {
        RowStore& rows = stores[size_t(part)];
        rows.reset(kinds);
        rows.reserve(to - from);
        // A batch of rows at a time through fresh cells.
        constexpr int kBatch = 256;
        std::vector<QVariant> cells(static_cast<size_t>(kBatch) * size_t(width));
        std::vector<QVariant*> rowCells(kBatch);
        for (int k = 0; k < kBatch; ++k)
            rowCells[size_t(k)] = cells.data() + size_t(k) * size_t(width);
        for (int at = from; at < to; at += kBatch) {
            const int end = std::min(to, at + kBatch);
            result.readRange(at, end, rowCells.data());
            for (int k = 0; k < end - at; ++k) {
                QVariant* values = rowCells[size_t(k)];
                const int row = rows.appendRow();
                for (int i = 0; i < n; ++i) {
                    QVariant& v = values[i];
                    if (!v.isValid())
                        continue;
                    // Money in cents, as a file's rows give it.
                    if (money[size_t(i)])
                        rows.setReal(row, i, format::roundMoney(v.toDouble()));
                    else
                        rows.set(row, i, v);
                }
                for (int i = 0; i < width; ++i)
                    values[i] = QVariant();
            }
        }
    });
    for (RowStore& part : stores)
        out.append(std::move(part));
}

bool DataSet::orderByServerKey(RowStore& rows)
{
    // In the order of the key (sorted here: the server's sort of a view's
    // rows costs more than reading them).
    if (!m_serverText.orderKey.isEmpty()) {
        int k = -1;
        for (int i = 0; i < int(m_fields.size()) && k < 0; ++i)
            if (!m_fields[size_t(i)]->m_calculated &&
                m_fields[size_t(i)]->fieldName().compare(m_serverText.orderKey, Qt::CaseInsensitive) == 0)
                k = i;
        if (k >= 0 && m_fields[size_t(k)]->dataType() == FieldType::Integer) {
            // Keys read once; nulls first, as a file orders them. Rows the
            // server gave in order already stay as they are.
            std::vector<qlonglong> keys(size_t(rows.rowCount()));
            for (int i = 0; i < rows.rowCount(); ++i) {
                qint64 v;
                keys[size_t(i)] = rows.integerAt(i, k, v) ? v
                    : rows.isNull(i, k)                   ? std::numeric_limits<qlonglong>::min()
                                                          : rows.value(i, k).toLongLong();
            }
            if (!std::is_sorted(keys.begin(), keys.end())) {
                std::vector<size_t> order(keys.size());
                for (size_t i = 0; i < order.size(); ++i)
                    order[i] = i;
                std::stable_sort(order.begin(), order.end(),
                                 [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
                rows.permute(order);
                return true;
            }
        }
    }
    return false;
}

std::shared_ptr<DataSet::SliceState> DataSet::beginServerSlices(Connection* c, const QVariantMap& params,
                                                                bool build)
{
    static quint64 serial = 0;
    auto state = std::make_shared<SliceState>();
    state->connection = c;
    state->cursor = QStringLiteral("kit_read_%1").arg(++serial);
    state->build = build;
    const QString sql = serverStatement(c);
    pg::PgSession* session = c->serverSession();
    session->execScript({QStringLiteral("begin read only")});
    session->exec(QStringLiteral("declare %1 no scroll cursor for %2").arg(state->cursor, sql), params);
    return state;
}

bool DataSet::readServerUntil(SliceState& state, RowStore& rows, qint64 deadline)
{
    // A fetch is a round trip: enough rows that the trips cost little
    // beside the rows, few enough that one stays well inside a slice.
    constexpr int kRowsPerFetch = 10000;
    Connection* c = state.connection;
    if (!c || !c->isOpen())
        throw DbError(QStringLiteral("%1: the connection closed during the read.").arg(objectName()));
    pg::PgSession* session = c->serverSession();
    const QString fetch = deadline
        ? QStringLiteral("fetch forward %1 from %2").arg(kRowsPerFetch).arg(state.cursor)
        : QStringLiteral("fetch all from %1").arg(state.cursor);
    for (;;) {
        pg::PgResult result = session->exec(fetch);
        if (state.build) {
            buildServerFields(c, result);
            state.build = false;
        }
        const bool end = !deadline || result.rowCount() < kRowsPerFetch;
        appendServerRows(result, rows);
        if (end) {
            session->execScript({QStringLiteral("commit")});
            return true;
        }
        if (BackgroundRead::deadlineAfter(0) >= deadline)
            return false;
    }
}

void DataSet::endServerSlices(Connection* c)
{
    if (!c || !c->isOpen() || !c->isServer())
        return;
    try {
        if (c->serverSession()->inTransaction())
            c->serverSession()->execScript({QStringLiteral("rollback")});
    } catch (const DbError& e) {
        // The read is given up anyway; a session that cannot roll back says
        // so at its next statement.
        logError(QStringLiteral("data set %1").arg(objectName()), e.message());
    }
}

// Tells whether the last read still fits the master: same data set, same serial and equal
// parameter values. The cheap comparisons come first. Asking for the parameters also sets them on
// this data set.
bool DataSet::masterReadCurrent()
{
    const DataSet* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    if (!m_masterRead.valid || m_masterRead.master != master ||
        (master && master->m_rowsSerial != m_masterRead.serial))
        return false;
    return masterParams() == m_masterRead.params;
}

QVariantMap DataSet::masterParams()
{
    QVariantMap params = m_params;
    if (!m_masterSource || m_paramNames.isEmpty())
        return params;
    DataSet* m = m_masterSource->dataSet();
    // The master field is sought by the parameter's name, then at the same position in
    // m_masterFields, then as the single master field. With parameters a and b and the one master
    // field ID, both get ID unless the master has fields a or b. A closed or empty master gives
    // nulls.
    for (int i = 0; i < m_paramNames.size(); ++i) {
        QVariant v;
        if (m && m->isActive() && !m->isEmpty()) {
            Field* mf = m->findField(m_paramNames[i]);
            if (!mf && i < m_masterFields.size())
                mf = m->findField(m_masterFields[i]);
            if (!mf && m_masterFields.size() == 1)
                mf = m->findField(m_masterFields[0]);
            if (mf) {
                // A date is passed as ISO text; a null stays null.
                v = mf->value();
                if (mf->dataType() == FieldType::DateTime && v.isValid())
                    v = format::dateTimeToIso(v.toDateTime());
            }
        }
        // Needed twice: params is a copy made before the loop, so setting the data set's own
        // parameter does not reach it.
        params.insert(m_paramNames[i], v);
        setParam(m_paramNames[i], v);
    }
    return params;
}

void DataSet::readAllRows(sqlite3_stmt* st, const std::vector<FieldType>& types,
                          const std::vector<char>& unknown, ReadRows& out)
{
    const int n = std::min(sqlite3_column_count(st), int(types.size()));
    RowStore& rows = out.rows;
    CellReader reader(st, types, unknown, rows);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int row = rows.appendRow();
        for (int i = 0; i < n; ++i)
            reader.read(row, i);
    }
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))));
    out.seen = reader.seenKinds();
}

std::shared_ptr<DataSet::SliceState> DataSet::newSliceState(void* stmtPtr)
{
    auto state = std::make_shared<SliceState>();
    state->st = static_cast<sqlite3_stmt*>(stmtPtr);
    return state;
}

bool DataSet::readRowsUntil(SliceState& state, RowStore& rows, qint64 deadline)
{
    sqlite3_stmt* st = state.st;
    const int n = std::min(sqlite3_column_count(st), int(m_fields.size()));
    if (!state.reader) {
        std::vector<FieldType> types;
        std::vector<char> unknown;
        for (const auto& f : m_fields) {
            types.push_back(f->dataType());
            unknown.push_back(!f->isCalculated() && f->m_size == -1);
            if (unknown.back())
                state.unknownColumns.push_back(int(unknown.size()) - 1);
        }
        state.reader = std::make_shared<CellReader>(st, std::move(types), std::move(unknown), rows);
    } else {
        static_cast<CellReader*>(state.reader.get())->moveTo(rows);
    }
    auto& reader = *static_cast<CellReader*>(state.reader.get());
    // The clock is looked at every few rows: a row costs far less.
    constexpr int kRowsBetweenLooks = 64;
    int rc = SQLITE_ROW;
    for (int k = 1; (rc = sqlite3_step(st)) == SQLITE_ROW; ++k) {
        const int row = rows.appendRow();
        for (int i = 0; i < n; ++i)
            reader.read(row, i);
        if (deadline && k % kRowsBetweenLooks == 0 && BackgroundRead::deadlineAfter(0) >= deadline) {
            state.seen = reader.seenKinds();
            return false;
        }
    }
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))));
    state.seen = reader.seenKinds();
    return true;
}

void DataSet::settleComputedTypes(RowStore& rows, const std::vector<int>& seen)
{
    for (int i = 0; i < int(seen.size()) && i < int(m_fields.size()); ++i) {
        Field* f = m_fields[size_t(i)].get();
        if (f->m_size != -1)
            continue;
        const int sn = seen[size_t(i)];
        CellKind kind;
        if (sn & CellReader::Text || sn == 0) {
            f->m_type = FieldType::String;
            kind = CellKind::Text;
        } else if (sn & CellReader::Float) {
            f->m_type = FieldType::Float;
            kind = CellKind::Real;
        } else {
            f->m_type = FieldType::Integer;
            kind = CellKind::Integer;
        }
        f->m_size = 0;
        // Only a column whose values were not all of its first kind changes.
        if (rows.kind(i) == kind && !rows.hasOddCells(i))
            continue;
        rows.retype(i, kind, [kind](const QVariant& v) {
            if (kind == CellKind::Real)
                return QVariant(v.toDouble());
            if (kind == CellKind::Integer || v.typeId() == QMetaType::QString)
                return v;
            return QVariant(v.typeId() == QMetaType::Double ? format::numberToText(v.toDouble())
                                                            : v.toString());
        });
    }
}

void DataSet::compileSortAfterRead()
{
    try {
        compileSort();
    } catch (const DbError& e) {
        // The rows are read; an order that no longer fits the statement's
        // fields is dropped, not the read, and nobody is there to tell.
        logError(QStringLiteral("data set %1").arg(objectName()), e.message());
        // Text and keys are cleared together so that they do not disagree about the order.
        // Exceptions other than DbError still reach the caller.
        m_sortText.clear();
        m_sortKeys.clear();
    }
}

void DataSet::releaseKeptCells()
{
    // The rows are held in a few arrays per column, given back as they go.
}

} // namespace kit
