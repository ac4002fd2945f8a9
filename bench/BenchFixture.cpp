/*
 * Generates large SQLite or PostgreSQL test data inside the database engine: each step turns a row
 * number into column values, and one insert-select writes them all. The table steps go through
 * rows() to exec(), which picks the caller's function or the connection. Order matters, because
 * later steps refer to IDs that earlier ones are expected to have produced, and done() must come
 * last or the destructor rolls the work back. Finished files are cached by name for the run, and
 * the remaining functions fill a sample table, replay logged reads and time calls.
 */
#include "BenchFixture.h"

#include <database/DatabaseCreator.h>
#include <kit/data/Connection.h>

#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

// Counts i from 1 to :count for the insert that follows.
const char* const kCounter =
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < :count)\n";

// Doubles inner quotes so that a title can stand inside the SQL text: O'Neil becomes 'O''Neil'.
QString literal(QString text)
{
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

// m_conn takes its pointer from m_own, which works because the header declares m_own first. An
// existing file is removed before creation, and a failed creation throws before any connection is
// opened.
DatabaseBuilder::DatabaseBuilder(const QString& path)
    : m_path(path)
    , m_own(std::make_unique<kit::Connection>())
    , m_conn(m_own.get())
{
    if (QFile::exists(path))
        QFile::remove(path);
    QString err;
    if (!CreateDatabaseFile(path, false, &err))
        throw std::runtime_error(err.toStdString());
    m_conn->setDatabaseName(path);
    m_conn->open();
    m_conn->exec(QStringLiteral("begin;"));
}

// The connection is borrowed: it must outlive the builder and have no transaction open, since
// SQLite refuses a nested begin.
DatabaseBuilder::DatabaseBuilder(kit::Connection& c)
    : m_conn(&c)
{
    m_conn->exec(QStringLiteral("begin;"));
}

// m_conn stays null here, so neither done() nor the destructor ends a transaction; that is left to
// the owner of the session.
DatabaseBuilder::DatabaseBuilder(Exec exec)
    : m_exec(std::move(exec))
{ }

// Calls sqlite3_exec directly because it reports failure by a return code, ignored here, while an
// exception may be unwinding. m_own is destroyed after this body, so its handle still exists.
DatabaseBuilder::~DatabaseBuilder()
{
    // Not done: a step threw; what it began is dropped.
    if (m_conn && m_conn->isOpen())
        sqlite3_exec(m_conn->handle(), "rollback;", nullptr, nullptr, nullptr);
}

DatabaseBuilder& DatabaseBuilder::exec(const QString& sql, const QVariantMap& params)
{
    if (m_exec)
        m_exec(sql, params);
    else
        m_conn->exec(sql, params);
    return *this;
}

// params is taken by value because :count is added to it, replacing an entry of that name. The
// select may use :count as well as i. count has to be at least 1, as the recursion's first row
// does not depend on it.
DatabaseBuilder& DatabaseBuilder::rows(const QString& into, const QString& select, int count,
                                       QVariantMap params)
{
    params.insert(QStringLiteral("count"), count);
    return exec(QString::fromUtf8(kCounter) + QStringLiteral("insert into ") + into +
                    QStringLiteral("\nselect ") + select + QStringLiteral(" from n;"),
                params);
}

DatabaseBuilder& DatabaseBuilder::root(const QString& title, int state)
{
    // The title is substituted last, so a %1 inside it is not taken for a place marker.
    return exec(QStringLiteral(
                    "insert into ObjectTree (OwnerID, Type, State, Title, Path) values (0, 0, %1, %2, '');")
                    .arg(state)
                    .arg(literal(title)));
}

DatabaseBuilder& DatabaseBuilder::objects(int count, const QString& title, int first)
{
    // Shifts i so that row 1 gets the number first: 0 gives (i - 1), 5 gives (i + 4). The
    // parentheses are needed because || binds tighter than + and - in SQLite.
    const QString number = first == 1 ? QStringLiteral("i")
                                      : QStringLiteral("(i %1 %2)")
                                            .arg(first > 1 ? QStringLiteral("+") : QStringLiteral("-"))
                                            .arg(std::abs(first - 1));
    const QString name = literal(title) + QStringLiteral(" || ") + number;
    // The owner is fixed at 1, so root() has to run first on an empty tree.
    return rows(QStringLiteral("ObjectTree (OwnerID, Type, State, Title, Path)"),
                QStringLiteral("1, 1, 0, %1, %1").arg(name), count);
}

// Builds one case expression that computes each node's owner from its ID. With folders {3, 6}, ID
// 1 is the root, 2 to 4 and 5 to 10 are the folder levels, and records start at 11. IDs 5, 6, 7
// and 8 get owners 2, 3, 4 and 2; record 11 gets owner 5. Level sizes must be positive, because
// the next level takes a remainder by them.
DatabaseBuilder& DatabaseBuilder::tree(int nodes, std::initializer_list<int> folders)
{
    QString owner = QStringLiteral("case when i = 1 then 0");
    int parentStart = 1, parentSize = 1, start = 2;
    for (int size : folders) {
        // The first matching branch wins, so each level needs only its upper bound. The space in
        // "% %4" matters: it leaves "% 3" in the text, which the later arg() calls do not read as
        // a place marker.
        owner += QStringLiteral(" when i <= %1 then %2 + (i - %3) % %4")
                     .arg(start + size - 1)
                     .arg(parentStart)
                     .arg(start)
                     .arg(parentSize);
        parentStart = start;
        parentSize = size;
        start += size;
    }
    owner += QStringLiteral(" else %1 + (i - %2) % %3 end").arg(parentStart).arg(start).arg(parentSize);
    const int lastFolder = start - 1;
    // 7919 is prime, so unless :count is a multiple of it the remainders are all different and the
    // titles come out as a shuffle: with 10 nodes, rows 1 and 2 get 9 and 8.
    return rows(
        QStringLiteral("ObjectTree (ID, OwnerID, Type, State, Title, Path)"),
        QStringLiteral("i, %1, case when i <= %2 then 0 else 1 end, case when i <= %2 then i % 2 else 0 end, "
                       "'Объект ' || ((i * 7919) % :count), null")
            .arg(owner)
            .arg(lastFolder),
        nodes);
}

DatabaseBuilder& DatabaseBuilder::works(int count, int firstObject, int objects)
{
    // Summa repeats the formulas of Units and UnitPrice, since a select cannot refer to its own
    // columns; change them together. Row 3 has 3 units at 3.75, which makes 11.25. With
    // firstObject 2 and 50 objects, row 49 goes to object 51 and row 50 wraps to object 2.
    return rows(
        QStringLiteral("Works (IObject, Name_Work, BeginDate, EndDate, PersonAmountU, PersonAmountH, "
                       "UnitWhat, Units, UnitPrice, Summa, ICurrency, Comments, Active, Commited)"),
        QStringLiteral("%1 + i % %2, 'Работа номер ' || i, date('2020-01-01', '+' || (i % 900) || ' days'), "
                       "null, i % 7, i % 5, 'м2', i % 100, (i % 37) * 1.25, (i % 100) * (i % 37) * 1.25, "
                       "1 + i % 4, 'Комментарий ' || (i % 13), i % 10 <> 0, i % 3 <> 0")
            .arg(firstObject)
            .arg(objects),
        count);
}

DatabaseBuilder& DatabaseBuilder::materials(int count)
{
    return rows(
        QStringLiteral("Materials (Name_Material, Mark_Material)"),
        QStringLiteral("'Материал ' || ((i * 7919) % :count), iif(i % 3 = 0, null, 'Марка ' || (i % 97))"),
        count);
}

DatabaseBuilder& DatabaseBuilder::supplies(int count, int materials)
{
    // The supplies below use state IDs 1 to 3, so these rows must be the first in SupplyState and
    // the step should run once per database.
    exec(QStringLiteral(
        "insert into SupplyState (Name_State) values ('Заказано'), ('Получено'), ('Оплачено');"));
    return rows(QStringLiteral("Supply (IMaterial, Vendor, IState, AskDate, Amount, Unit, UnitPrice, Summa, "
                               "ICurrency, Comments, Active, Commited)"),
                QStringLiteral(
                    "1 + i % :materials, 'Поставщик ' || (i % 211), 1 + i % 3, "
                    "date('2020-01-01', '+' || (i % 900) || ' days'), 1 + i % 50, iif(i % 2, 'м2', 'шт.'), "
                    "(i % 37) * 1.25, (1 + i % 50) * (i % 37) * 1.25, 2 + i % 3, 'Заметка ' || (i % 13), "
                    "i % 10 <> 0, i % 3 <> 0"),
                count, {{QStringLiteral("materials"), materials}});
}

DatabaseBuilder& DatabaseBuilder::consumption(int count, int supplies, int firstObject, int objects)
{
    // Supplies advance by 13 while objects advance by 1, so neighbouring rows draw on distant
    // supplies: with 2000 of them, rows 1 and 2 use 14 and 27.
    return rows(
        QStringLiteral("RasMat (IObject, ISupply, Amount, UnitPrice, Summa, ICurrency, Active, Commited)"),
        QStringLiteral("%1 + i % %2, 1 + (i * 13) % :supplies, 1 + i % 5, (i % 37) * 1.5, "
                       "(1 + i % 5) * (i % 37) * 1.5, 2 + i % 3, 1, i % 2")
            .arg(firstObject)
            .arg(objects),
        count, {{QStringLiteral("supplies"), supplies}});
}

DatabaseBuilder& DatabaseBuilder::persons(int count)
{
    // IDs are set explicitly so that timesheet() and workDone() can count on 1 to count. Padding
    // to four digits keeps text order equal to number order up to 9999.
    return rows(QStringLiteral("Persons (ID_Person, IPersonStatus, FIO)"),
                QStringLiteral("i, 1 + i % 5, 'Работник ' || printf('%04d', i)"), count);
}

DatabaseBuilder& DatabaseBuilder::timesheet(int count, int days)
{
    // Fills one person's days before moving to the next: with 31 days, rows 1 to 31 belong to
    // person 1 and row 32 is person 2 on the first day. It therefore needs count / days persons,
    // rounded up.
    return rows(
        QStringLiteral("Tabel (IPerson, NDate, Hours, Comments)"),
        QStringLiteral("1 + (i - 1) / :days, date('2025-01-01', '+' || ((i - 1) % :days) || ' days'), "
                       "4 + (i - 1) % 5, null"),
        count, {{QStringLiteral("days"), days}});
}

DatabaseBuilder& DatabaseBuilder::workDone(int count, int works, int persons)
{
    return rows(
        QStringLiteral("WorkPerson (IWork, IPerson, Amount, Cost, Summa, Comments, Active, Commited)"),
        QStringLiteral("1 + i % :works, 1 + (i * 7) % :persons, i % 50, 2.5, (i % 50) * 2.5, null, 1, "
                       "i % 3 <> 0"),
        count, {{QStringLiteral("works"), works}, {QStringLiteral("persons"), persons}});
}

QString DatabaseBuilder::done()
{
    if (m_conn) {
        m_conn->exec(QStringLiteral("commit;"));
        if (m_own)
            m_own->close();
        // Clearing the pointer keeps the destructor from rolling back; it also means that no step
        // may follow done().
        m_conn = nullptr;
    }
    return m_path;
}

QString scratchPath(const QString& name)
{
    // Static, so the folder outlives the call and all paths share it.
    static QTemporaryDir dir;
    return dir.filePath(name);
}

// The name alone is the key, so a second call with another fill returns the first file. The entry
// is stored only after done(): if fill throws, the next call builds the file anew. Callers share
// the file, so a benchmark that writes should work on a copy.
QString database(const QString& name, const std::function<void(DatabaseBuilder&)>& fill)
{
    static QMap<QString, QString> made;
    if (!made.contains(name)) {
        DatabaseBuilder b(scratchPath(name));
        fill(b);
        made[name] = b.done();
    }
    return made[name];
}

QString worksDatabase(int works)
{
    // The size is part of the name, giving each size its own file. The 50 objects get IDs 2 to 51,
    // the range that works() is told to use.
    return database(QStringLiteral("works%1.db").arg(works), [works](DatabaseBuilder& b) {
        b.root().objects(50, QStringLiteral("Квартира "), 0).works(works, 2, 50);
    });
}

void fillSample(kit::Connection& c, const QString& table, int rows)
{
    c.execScript(
        QStringLiteral("create table %1 (ID integer primary key, Name varchar(40), Amount decimal(18,2),"
                       " Happened datetime, Qty integer, Note varchar(60));")
            .arg(table));
    sqlite3* h = c.handle();
    // One transaction spares a commit per row; the connection must not already be in one.
    sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    const QByteArray insert = QStringLiteral("insert into %1 values (?, ?, ?, ?, ?, ?)").arg(table).toUtf8();
    sqlite3_prepare_v2(h, insert.constData(), -1, &st, nullptr);
    for (int i = 1; i <= rows; ++i) {
        const std::string name = "Кирпич, марка " + std::to_string(i % 500);
        const std::string note = i % 7 ? "обычный" : "with \"quotes\"";
        char date[16];
        // Days stop at 28, so the date is valid in every month; row 1 gives 2006-02-02.
        std::snprintf(date, sizeof date, "20%02d-%02d-%02d", 5 + i % 15, 1 + i % 12, 1 + i % 28);
        sqlite3_bind_int(st, 1, i);
        // SQLITE_TRANSIENT makes SQLite copy the text: bindings survive sqlite3_reset, while these
        // strings end with the loop pass.
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, (i % 100000) / 4.0);
        sqlite3_bind_text(st, 4, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 5, i % 37);
        sqlite3_bind_text(st, 6, note.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        // Without the reset, SQLite would reject the next row's bindings.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
}

QStringList distinctStatements(const QStringList& log)
{
    // The list keeps the order and the set makes the lookup fast: a, b, a gives a, b.
    QStringList once;
    QSet<QString> seen;
    for (const QString& sql : log)
        if (!seen.contains(sql)) {
            seen.insert(sql);
            once << sql;
        }
    return once;
}

long long stepRows(sqlite3_stmt* st)
{
    const int n = sqlite3_column_count(st);
    long long sink = 0;
    // Any result but a row ends the loop, an error included. The statement is neither reset nor
    // finalized here; that stays with the caller.
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < n; ++i)
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                sink += sqlite3_column_int64(st, i);
                break;
            case SQLITE_FLOAT:
                sink += (long long)sqlite3_column_double(st, i);
                break;
            case SQLITE_NULL:
                break;
            default:
                sink += sqlite3_column_bytes(st, i) + (sqlite3_column_text(st, i) != nullptr);
            }
    return sink;
}

void bareReads(sqlite3* h, const QStringList& statements)
{
    long long sink = 0;
    for (const QString& sql : statements) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        // Text holding only blanks or a comment prepares successfully but yields a null statement,
        // hence the second test. With no tail pointer passed, just the first statement of each
        // string is run.
        if (sqlite3_prepare_v2(h, text.constData(), -1, &st, nullptr) != SQLITE_OK || !st)
            continue;
        if (!sqlite3_stmt_readonly(st)) {
            sqlite3_finalize(st);
            continue;
        }
        sink += stepRows(st);
        sqlite3_finalize(st);
    }
    // Writing to a volatile is an effect the compiler must keep, so the reads feeding the sum stay
    // too.
    static volatile long long keep = 0;
    keep = keep + sink;
}

// Takes the minimum because interruptions only add time: runs of 12, 10 and 11 ms give 10 ms. With
// repeats below 1, f is not run and 1e99 comes back.
double bestSeconds(const std::function<void()>& f, int repeats)
{
    double best = 1e99;
    for (int i = 0; i < repeats; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, s);
    }
    return best;
}

} // namespace bench
