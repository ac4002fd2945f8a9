// Text as the user reads it over 10^5 Cyrillic names: the filter row's
// case-blind pattern and the sort in the user's alphabet, each as a ratio to
// the bare engine's case-sensitive like and binary order by on the same rows
// (limits 2 and 3). With TERVANE_BENCH_ICU (and ICU linked) the same sort
// through ICU's own UTF-8 comparison is measured beside Qt's collator.
#include "BenchFixture.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/TextCompare.h>
#include <kit/grid/FilterCondition.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#ifdef TERVANE_BENCH_ICU
#include <unicode/ucol.h>
#endif

namespace {

// Row count of the shared table; each pass on either side of a ratio reads or sorts rows of this
// one table, so changing it moves both times.
constexpr int kRows = 100000;

QString namesDatabase()
{
    // Static, so the file is built once, by whichever benchmark asks first, and the directory is
    // removed with the other statics at exit.
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.filePath(QStringLiteral("names.db"));
    const QStringList words = {"Краска",  "кирпич",   "Шпаклёвка",  "цемент",  "плитка",
                               "Ёмкость", "арматура", "Кабель",     "гвоздь",  "Доска",
                               "брус",    "клей",     "Грунтовка",  "эмаль",   "лак",
                               "Труба",   "фанера",   "Утеплитель", "саморез", "Профиль"};
    kit::Connection c;
    c.setDatabaseName(path);
    c.openOrCreate();
    c.exec("create table Names (ID integer primary key, Name varchar(100));");
    // One transaction around all the inserts; without it SQLite would commit each of the 100000
    // rows to disk on its own.
    c.exec("begin;");
    // The fixed seed gives the same names on every run, so ratios of different runs compare the
    // same data.
    QRandomGenerator rng(18);
    for (int i = 0; i < kRows; ++i) {
        // The first word keeps its case and the second is lowered, as in "Краска кирпич 417", so a
        // capital can only stand at the start of a name.
        const QString name = words[int(rng.bounded(words.size()))] + QLatin1Char(' ') +
            words[int(rng.bounded(words.size()))].toLower() + QLatin1Char(' ') +
            QString::number(rng.bounded(1000));
        c.exec("insert into Names (Name) values (:n);", {{"n", name}});
    }
    c.exec("commit;");
    c.close();
    return path;
}

// Reads every row of a statement the way the data sets do (each text read).
long long readAll(sqlite3* h, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    // A statement that doesn't compile throws with the engine's message, so a misspelt query can't
    // show up as a very fast one.
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(h));
    // The sum has no meaning of its own; returning it lets the caller hand it to DoNotOptimize,
    // which keeps the reads from being optimized away.
    long long sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        sink += sqlite3_column_bytes(st, 0) + (sqlite3_column_text(st, 0) != nullptr);
    sqlite3_finalize(st);
    return sink;
}

// The engine alone: a plain handle, no function of ours, like case-sensitive.
struct Bare {
    sqlite3* h = nullptr;
    Bare()
    {
        sqlite3_open_v2(namesDatabase().toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(h, "pragma case_sensitive_like = on;", nullptr, nullptr, nullptr);
    }
    ~Bare() { sqlite3_close(h); }
};

// Times both statements over the same file through two separate handles: ours on the kit's
// connection, bare on a plain one. The bare side is measured once before the loop, so its time
// stays out of the benchmark's own figure.
void runRatio(benchmark::State& state, const QByteArray& ours, const QByteArray& bare)
{
    kit::text::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    kit::Connection conn;
    conn.setDatabaseName(namesDatabase());
    conn.open();
    Bare b;
    const double bareSeconds = bench::bestSeconds([&] { benchmark::DoNotOptimize(readAll(b.h, bare)); });
    // Starts above any real time, so the first pass replaces it. The fastest pass is kept because
    // interruptions can only make a pass slower.
    double best = 1e99;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readAll(conn.handle(), ours));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["bare_ms"] = bareSeconds * 1000;
    // Fastest pass over fastest pass: 50 ms against a bare 20 ms gives 2.5. The time the framework
    // prints is an average, so it needn't agree with this.
    state.counters["ratio"] = best / bareSeconds;
}

// Turns what a user would type in the filter cell into a whole statement. The condition has to
// carry its values in its text, since readAll binds no parameters.
QByteArray filterStatement(const QString& cell)
{
    const kit::FilterCondition c =
        kit::FilterCondition::parse(cell, QStringLiteral("Name"), kit::FieldType::String);
    return ("select Name from Names where " + c.sql() + ";").toUtf8();
}

// The filter row's "краска*" (case-blind, Unicode) against the engine's own
// case-sensitive like of the same pattern.
void BM_TextFilterPrefix(benchmark::State& state)
{
    // The bare pattern has the capital because "Краска" starts a name only in that spelling. Both
    // sides then pick the same rows, about one in twenty, and the ratio compares matching alone.
    runRatio(state, filterStatement(QStringLiteral("краска*")),
             "select Name from Names where Name like 'Краска%' escape '\\';");
}

void BM_TextFilterInside(benchmark::State& state)
{
    // "плитка" is lower case in both word positions, so the case-sensitive pattern finds the same
    // rows here too.
    runRatio(state, filterStatement(QStringLiteral("*плитка*")),
             "select Name from Names where Name like '%плитка%' escape '\\';");
}

void BM_TextSort(benchmark::State& state)
{
    // The collation is named in the statement and looked up on the kit's connection; the bare side
    // falls back to SQLite's byte order.
    runRatio(state, "select Name from Names order by Name collate usertext;",
             "select Name from Names order by Name;");
}

// The data set's own sort of the same rows (client side) against the
// engine's binary order by.
void BM_TextClientSort(benchmark::State& state)
{
    kit::text::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    kit::Connection conn;
    conn.setDatabaseName(namesDatabase());
    conn.open();
    Bare b;
    const double bareSeconds = bench::bestSeconds(
        [&] { benchmark::DoNotOptimize(readAll(b.h, "select Name from Names order by Name;")); });
    kit::DataSet ds;
    // The data set is declared after the connection and so is destroyed before it.
    ds.setConnection(&conn);
    ds.setCommandText(QStringLiteral("select Name from Names;"));
    ds.open();
    double best = 1e99;
    for (auto _ : state) {
        // Drops the order before the clock starts, so each pass sorts from the unsorted state. The
        // framework's time includes this step, the ratio doesn't.
        ds.setSort(QString());
        auto t0 = std::chrono::steady_clock::now();
        ds.setSort(QStringLiteral("Name"));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.counters["bare_ms"] = bareSeconds * 1000;
    state.counters["ratio"] = best / bareSeconds;
}

#ifdef TERVANE_BENCH_ICU
int icuCompare(void* collator, int na, const void* a, int nb, const void* b)
{
    // Set afresh for each comparison, because ICU functions return at once when handed a failed
    // status. The lengths are in bytes and the texts need no closing null.
    UErrorCode e = U_ZERO_ERROR;
    return ucol_strcollUTF8(static_cast<UCollator*>(collator), static_cast<const char*>(a), na,
                            static_cast<const char*>(b), nb, &e);
}

void BM_TextSortIcu(benchmark::State& state)
{
    UErrorCode e = U_ZERO_ERROR;
    UCollator* col = ucol_open("ru_RU", &e);
    // Letter case is a third-level difference in ICU, so secondary strength ignores it while
    // accents still count.
    ucol_setStrength(col, UCOL_SECONDARY);
    kit::Connection conn;
    conn.setDatabaseName(namesDatabase());
    conn.open();
    // The collator is passed as the callback's context with no destructor, so SQLite never frees
    // it and this function must.
    sqlite3_create_collation_v2(conn.handle(), "usertext_icu", SQLITE_UTF8, col, icuCompare, nullptr);
    Bare b;
    const double bareSeconds = bench::bestSeconds(
        [&] { benchmark::DoNotOptimize(readAll(b.h, "select Name from Names order by Name;")); });
    double best = 1e99;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            readAll(conn.handle(), "select Name from Names order by Name collate usertext_icu;"));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["bare_ms"] = bareSeconds * 1000;
    state.counters["ratio"] = best / bareSeconds;
    // The connection closes first, since its collation still points at the collator.
    conn.close();
    ucol_close(col);
}
BENCHMARK(BM_TextSortIcu)->Unit(benchmark::kMillisecond)->MinTime(1.0);
#endif

} // namespace

// Each benchmark repeats for at least one second, which gives the minimum more passes to choose
// from.
BENCHMARK(BM_TextFilterPrefix)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TextFilterInside)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TextSort)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TextClientSort)->Unit(benchmark::kMillisecond)->MinTime(1.0);
