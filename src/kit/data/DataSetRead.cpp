#include "BackgroundRead.h"
#include "DataSet.h"
#include "DataSetSlices.h"
#include "DataSetSupport.h"
#include "DataSource.h"
#include "FilterExpression.h"
#include "TextInterner.h"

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

FieldType typeFromDecl(const char* decl, int* size, bool* known)
{
    *size = 0;
    *known = decl != nullptr;
    if (!decl)
        return FieldType::String;
    QByteArray d = QByteArray(decl).toUpper();
    int open = int(d.indexOf('('));
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB")) {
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

// Builds the cells of the current row of a statement in place, by the
// fields' types; a column of unknown declared type takes what the engine
// holds and notes which kinds it saw.
class CellReader {
public:
    enum Kind { Integer = 1, Float = 2, Text = 4 };

    CellReader(sqlite3_stmt* st, std::vector<FieldType> types, std::vector<char> unknown)
        : m_st(st)
        , m_types(std::move(types))
        , m_unknown(std::move(unknown))
        , m_seen(m_types.size(), 0)
        , m_texts(m_types.size())
    { }

    // cell is a fresh, empty variant: a null stays as it is.
    void read(int i, QVariant* cell)
    {
        const int ct = sqlite3_column_type(m_st, i);
        if (ct == SQLITE_NULL)
            return;
        if (m_unknown[size_t(i)]) {
            if (ct == SQLITE_INTEGER) {
                m_seen[size_t(i)] |= Integer;
                new (cell) QVariant(qlonglong(sqlite3_column_int64(m_st, i)));
            } else if (ct == SQLITE_FLOAT) {
                m_seen[size_t(i)] |= Float;
                new (cell) QVariant(sqlite3_column_double(m_st, i));
            } else {
                m_seen[size_t(i)] |= Text;
                putText(i, cell);
            }
            return;
        }
        switch (m_types[size_t(i)]) {
        case FieldType::Integer:
            if (ct == SQLITE_INTEGER)
                new (cell) QVariant(qlonglong(sqlite3_column_int64(m_st, i)));
            else
                new (cell) QVariant(qlonglong(std::llround(sqlite3_column_double(m_st, i))));
            break;
        case FieldType::Float:
            new (cell) QVariant(sqlite3_column_double(m_st, i));
            break;
        case FieldType::Decimal:
            new (cell) QVariant(format::roundMoney(sqlite3_column_double(m_st, i)));
            break;
        case FieldType::Boolean:
            new (cell) QVariant(sqlite3_column_int(m_st, i) != 0);
            break;
        case FieldType::DateTime:
        case FieldType::String:
            putText(i, cell);
            break;
        }
    }

    // Per column: the Kind bits of the values seen in unknown columns.
    const std::vector<int>& seenKinds() const { return m_seen; }

private:
    void putText(int i, QVariant* cell)
    {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
        m_texts[size_t(i)].put(cell, t, sqlite3_column_bytes(m_st, i));
    }

    sqlite3_stmt* m_st;
    std::vector<FieldType> m_types;
    std::vector<char> m_unknown;
    std::vector<int> m_seen;
    std::vector<TextInterner> m_texts;
};

} // namespace

// Reading the rows of the statement and settling the fields from it.

void DataSet::buildFields(void* stmtPtr)
{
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
        const char* tn = sqlite3_column_table_name(st, i);
        const char* on = sqlite3_column_origin_name(st, i);
        QString origin;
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
    addCalculatedFields(old);
}

std::unique_ptr<Field> DataSet::takeOldField(std::vector<std::unique_ptr<Field>>& old, const QString& name)
{
    for (auto& f : old)
        if (f && f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return std::move(f);
    return nullptr;
}

void DataSet::addCalculatedFields(std::vector<std::unique_ptr<Field>>& old)
{
    for (auto& def : m_calcDefs) {
        std::unique_ptr<Field> f = takeOldField(old, def->fieldName());
        if (!f) {
            f = std::make_unique<Field>(this, def->fieldName(), def->dataType(), def->size(), 0);
            f->m_label = def->m_label;
            f->m_visible = def->m_visible;
            f->m_displayWidth = def->m_displayWidth;
            f->onGetText = def->onGetText;
        }
        f->m_index = int(m_fields.size());
        f->m_calculated = true;
        f->m_origin.clear();
        m_fields.push_back(std::move(f));
    }
}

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
        sqlite3_finalize(st);
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    }
    if (!st)
        throw DbError(QStringLiteral("The statement is empty."));
    m_kept.st = st;
    m_kept.sql = m_commandText;
    m_kept.connection = c;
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
    std::vector<Row> rows;
    CellArena cells;
    std::vector<int> seen;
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
                if (readServerUntil(*sliced, rows, cells,
                                    BackgroundRead::deadlineAfter(BackgroundRead::kFirstSliceMs))) {
                    orderByServerKey(rows);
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
            readServerRows(c, params, firstBuild, rows, cells);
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
                if (readRowsUntil(*sliced, rows, cells,
                                  BackgroundRead::deadlineAfter(BackgroundRead::kFirstSliceMs))) {
                    seen = sliced->seen;
                    sliced.reset(); // an ordinary read after all
                }
            } else {
                c->joinReadBatch();
                c->logStatement(m_commandText);
                readAllRows(st, rows, cells, seen);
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
    settleComputedTypes(rows, sliced ? sliced->seen : seen);

    m_rows.swap(rows);
    std::swap(m_cells, cells);
    for (auto& r : m_rows)
        computeCalc(r);
    compileSortAfterRead();
    m_filterBound = false;
    if (m_filtered && m_filterTree) {
        QString unknownName =
            m_filterTree->bind([this](const QString& nm) -> const Field* { return findField(nm); });
        m_filterBound = unknownName.isEmpty();
    }
    rebuildView(0);
    const DataSet* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    m_masterRead.valid = true;
    m_masterRead.master = master;
    m_masterRead.serial = master ? master->m_rowsSerial : 0;
    m_masterRead.params = params;
    m_readStamp = stamp;
    if (sliced)
        readOnInBackground(c, std::move(sliced));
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
void readInParts(int count, const std::function<void(int, int)>& read)
{
    constexpr int kRowsPerPart = 20000;
    const int cores = int(std::thread::hardware_concurrency());
    const int parts = std::clamp(std::min(cores, count / kRowsPerPart), 1, 4);
    if (parts == 1) {
        read(0, count);
        return;
    }
    std::vector<std::exception_ptr> failed(static_cast<size_t>(parts));
    std::vector<std::thread> threads;
    auto part = [&](int p) {
        try {
            read(int(qint64(count) * p / parts), int(qint64(count) * (p + 1) / parts));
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

void DataSet::readServerRows(Connection* c, const QVariantMap& params, bool build, std::vector<Row>& rows,
                             CellArena& cells)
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
    appendServerRows(result, rows, cells);
    orderByServerKey(rows);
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

void DataSet::appendServerRows(pg::PgResult& result, std::vector<Row>& rows, CellArena& cells)
{
    const int n = std::min(result.columnCount(), int(m_fields.size()));
    const int total = int(m_fields.size());
    std::vector<int> money;
    for (int i = 0; i < n; ++i)
        if (m_fields[size_t(i)]->dataType() == FieldType::Decimal)
            money.push_back(i);
    const int count = result.rowCount();
    rows.reserve(rows.size() + size_t(count));
    // Money in cents, as a file's rows give it.
    auto toCents = [&money](QVariant* values) {
        for (int i : money)
            if (values[i].isValid())
                values[i] = QVariant(format::roundMoney(values[i].toDouble()));
    };
    if (result.columnCount() <= total) {
        std::vector<QVariant*> rowCells(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            Row r;
            r.id = m_nextId++;
            r.values = cells.alloc(total);
            rowCells[size_t(k)] = r.values;
            rows.push_back(r);
        }
        readInParts(count, [&](int from, int to) {
            result.readRange(from, to, rowCells.data() + from);
            for (int k = from; k < to; ++k)
                toCents(rowCells[size_t(k)]);
        });
    } else {
        std::vector<QVariant> spare(size_t(result.columnCount()));
        for (int k = 0; k < count; ++k) {
            Row r;
            r.id = m_nextId++;
            r.values = cells.alloc(total);
            for (auto& v : spare)
                v = QVariant();
            result.readRow(k, spare.data());
            for (int i = 0; i < n; ++i)
                r.values[i] = spare[size_t(i)];
            toCents(r.values);
            rows.push_back(r);
        }
    }
}

bool DataSet::orderByServerKey(std::vector<Row>& rows)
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
            std::vector<qlonglong> keys(rows.size());
            for (size_t i = 0; i < rows.size(); ++i) {
                const QVariant& v = rows[i].values[k];
                keys[i] = v.isValid() ? v.toLongLong() : std::numeric_limits<qlonglong>::min();
            }
            if (!std::is_sorted(keys.begin(), keys.end())) {
                std::vector<size_t> order(rows.size());
                for (size_t i = 0; i < order.size(); ++i)
                    order[i] = i;
                std::stable_sort(order.begin(), order.end(),
                                 [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
                std::vector<Row> sorted;
                sorted.reserve(rows.size());
                for (size_t i : order)
                    sorted.push_back(rows[i]);
                rows.swap(sorted);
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

bool DataSet::readServerUntil(SliceState& state, std::vector<Row>& rows, CellArena& cells, qint64 deadline)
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
        appendServerRows(result, rows, cells);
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
    for (int i = 0; i < m_paramNames.size(); ++i) {
        QVariant v;
        if (m && m->isActive() && !m->isEmpty()) {
            Field* mf = m->findField(m_paramNames[i]);
            if (!mf && i < m_masterFields.size())
                mf = m->findField(m_masterFields[i]);
            if (!mf && m_masterFields.size() == 1)
                mf = m->findField(m_masterFields[0]);
            if (mf) {
                v = mf->value();
                if (mf->dataType() == FieldType::DateTime && v.isValid())
                    v = format::dateTimeToIso(v.toDateTime());
            }
        }
        params.insert(m_paramNames[i], v);
        setParam(m_paramNames[i], v);
    }
    return params;
}

void DataSet::readAllRows(void* stmtPtr, std::vector<Row>& rows, CellArena& cells, std::vector<int>& seen)
{
    auto* st = static_cast<sqlite3_stmt*>(stmtPtr);
    const int n = sqlite3_column_count(st);
    const int total = int(m_fields.size());
    std::vector<FieldType> types(static_cast<size_t>(n));
    std::vector<char> unknown(static_cast<size_t>(n));
    for (int i = 0; i < n && i < total; ++i) {
        types[size_t(i)] = m_fields[size_t(i)]->dataType();
        unknown[size_t(i)] = m_fields[size_t(i)]->m_size == -1;
    }
    CellReader reader(st, std::move(types), std::move(unknown));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Row r;
        r.id = m_nextId++;
        r.values = cells.alloc(total);
        for (int i = 0; i < n && i < total; ++i)
            reader.read(i, r.values + i);
        rows.push_back(r);
    }
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))));
    seen = reader.seenKinds();
}

std::shared_ptr<DataSet::SliceState> DataSet::newSliceState(void* stmtPtr)
{
    auto state = std::make_shared<SliceState>();
    state->st = static_cast<sqlite3_stmt*>(stmtPtr);
    return state;
}

bool DataSet::readRowsUntil(SliceState& state, std::vector<Row>& rows, CellArena& cells, qint64 deadline)
{
    sqlite3_stmt* st = state.st;
    const int n = sqlite3_column_count(st);
    const int total = int(m_fields.size());
    if (!state.reader) {
        std::vector<FieldType> types(static_cast<size_t>(n));
        std::vector<char> unknown(static_cast<size_t>(n));
        for (int i = 0; i < n && i < total; ++i) {
            types[size_t(i)] = m_fields[size_t(i)]->dataType();
            unknown[size_t(i)] = m_fields[size_t(i)]->m_size == -1;
            if (unknown[size_t(i)])
                state.unknownColumns.push_back(i);
        }
        state.reader = std::make_shared<CellReader>(st, std::move(types), std::move(unknown));
    }
    auto& reader = *static_cast<CellReader*>(state.reader.get());
    // The clock is looked at every few rows: a row costs far less.
    constexpr int kRowsBetweenLooks = 64;
    int rc = SQLITE_ROW;
    for (int k = 1; (rc = sqlite3_step(st)) == SQLITE_ROW; ++k) {
        Row r;
        r.id = m_nextId++;
        r.values = cells.alloc(total);
        for (int i = 0; i < n && i < total; ++i)
            reader.read(i, r.values + i);
        rows.push_back(r);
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

void DataSet::settleComputedTypes(std::vector<Row>& rows, const std::vector<int>& seen)
{
    for (int i = 0; i < int(seen.size()) && i < int(m_fields.size()); ++i) {
        Field* f = m_fields[size_t(i)].get();
        if (f->m_size != -1)
            continue;
        const int sn = seen[size_t(i)];
        if (sn & CellReader::Text || sn == 0) {
            f->m_type = FieldType::String;
            for (auto& r : rows)
                if (r.values[i].isValid() && r.values[i].typeId() != QMetaType::QString)
                    r.values[i] = QVariant(r.values[i].typeId() == QMetaType::Double
                                               ? format::numberToText(r.values[i].toDouble())
                                               : r.values[i].toString());
        } else if (sn & CellReader::Float) {
            f->m_type = FieldType::Float;
            for (auto& r : rows)
                if (r.values[i].isValid())
                    r.values[i] = QVariant(r.values[i].toDouble());
        } else {
            f->m_type = FieldType::Integer;
        }
        f->m_size = 0;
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
        m_sortText.clear();
        m_sortKeys.clear();
    }
}

namespace {

// Large blocks of cells freed by one read are kept for the next (up to
// kKeptBytes): a list read again (a refresh, show-all, a reopen) then fills
// memory it already has instead of new pages the system must clear first,
// which cost a tenth of reading 10^5 rows.
class KeptCells {
public:
    static KeptCells& instance()
    {
        // Never destroyed: a data set may free its cells after the end of main.
        static KeptCells* kept = new KeptCells;
        return *kept;
    }
    void* take(size_t bytes)
    {
        if (bytes >= kMinBytes) {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (size_t i = 0; i < m_blocks.size(); ++i)
                if (m_blocks[i].second == bytes) {
                    void* p = m_blocks[i].first;
                    m_blocks[i] = m_blocks.back();
                    m_blocks.pop_back();
                    m_held -= bytes;
                    return p;
                }
        }
        return ::operator new(bytes);
    }
    void give(void* p, size_t bytes)
    {
        if (bytes >= kMinBytes) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_held + bytes <= kKeptBytes) {
                m_blocks.emplace_back(p, bytes);
                m_held += bytes;
                return;
            }
        }
        ::operator delete(p);
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& b : m_blocks)
            ::operator delete(b.first);
        m_blocks.clear();
        m_held = 0;
    }

private:
    static constexpr size_t kMinBytes = size_t(256) << 10;
    static constexpr size_t kKeptBytes = size_t(64) << 20;
    std::mutex m_mutex;
    std::vector<std::pair<void*, size_t>> m_blocks;
    size_t m_held = 0;
};

} // namespace

void DataSet::releaseKeptCells()
{
    KeptCells::instance().release();
}

QVariant* DataSet::CellArena::alloc(int n)
{
    const size_t width = size_t(std::max(n, 1));
    if (blocks.empty() || blocks.back().used + width > blocks.back().capacity) {
        // Blocks grow from a few rows to 2048: a detail read again on every
        // move of its master holds a handful of rows.
        const size_t last = blocks.empty() ? 0 : blocks.back().capacity;
        const size_t rows = blocks.empty() ? 16 : std::min<size_t>(2048, 2 * (last / width));
        Block b;
        b.capacity = std::max<size_t>(width * std::max<size_t>(rows, 1), 64);
        b.cells = static_cast<QVariant*>(KeptCells::instance().take(b.capacity * sizeof(QVariant)));
        blocks.push_back(b);
    }
    Block& b = blocks.back();
    QVariant* p = b.cells + b.used;
    for (size_t i = 0; i < width; ++i)
        new (p + i) QVariant();
    b.used += width;
    return p;
}

void DataSet::CellArena::clear()
{
    for (Block& b : blocks) {
        for (size_t i = 0; i < b.used; ++i)
            b.cells[i].~QVariant();
        KeptCells::instance().give(b.cells, b.capacity * sizeof(QVariant));
    }
    blocks.clear();
}

} // namespace kit
