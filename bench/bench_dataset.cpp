// Opening, filtering and sorting a data set of 10^5 rows, each as a ratio to a
// bare sqlite3 loop reading the same columns: the opening against the same
// statement, the client filter against the engine running the same `where`.
#include "BenchFixture.h"

#include <kit/data/DataSet.h>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <iterator>

namespace {

constexpr int kRows = 100000;
const char* kSql = "select * from WorkView;";

void bareLoop(sqlite3* h, const char* sql = kSql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    const long long sink = bench::stepRows(st);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sink);
}

struct Env {
    kit::Connection conn;
    double bare = 0;
    Env()
    {
        conn.setDatabaseName(bench::worksDatabase(kRows));
        conn.open();
        kit::Connection::setDefaultConnection(&conn);
        bareLoop(conn.handle()); // warm the page cache
        bare = bench::bestSeconds([this] { bareLoop(conn.handle()); });
    }
};

Env& env()
{
    static Env e;
    return e;
}

void report(benchmark::State& state, double seconds)
{
    state.counters["ratio"] = seconds / env().bare;
    state.counters["bare_ms"] = env().bare * 1000;
}

void BM_BareSqliteLoop(benchmark::State& state)
{
    Env& e = env();
    for (auto _ : state)
        bareLoop(e.conn.handle());
    state.counters["rows"] = kRows;
}

void BM_DataSetOpen(benchmark::State& state)
{
    // Builds the environment before the loop, keeping the filling of the database out of the
    // measured runs.
    env();
    // The best run against the bare loop's best run: both sides see the same
    // machine, with the least disturbance from whatever else runs on it.
    double best = 1e99;
    for (auto _ : state) {
        kit::DataSet ds;
        ds.setCommandText(kSql);
        auto t0 = std::chrono::steady_clock::now();
        ds.open();
        // Only open() is inside this clock. The time the benchmark library prints also covers
        // creating and destroying ds, so it is not the numerator of the ratio.
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(ds.recordCount());
    }
    report(state, best);
}

// The two conditions in turn; each the engine's where as well.
const char* const kFilters[] = {"Active = '+' and Units >= 50", "ID_Currency = 2 and Summa > 100"};

// ratio: filtering the rows read against the engine reading the same rows
// with the same where; ratio_all_rows: against reading every row.
void BM_DataSetClientFilter(benchmark::State& state)
{
    Env& e = env();
    double bareWhere = 0;
    for (const char* f : kFilters) {
        const QByteArray sql = QByteArray("select * from WorkView where ") + f + ';';
        bareWhere += bench::bestSeconds([&] { bareLoop(e.conn.handle(), sql.constData()); });
    }
    bareWhere /= std::size(kFilters);
    kit::DataSet ds;
    ds.setCommandText(kSql);
    ds.open();
    double total = 0;
    long runs = 0;
    for (auto _ : state) {
        ds.setFiltered(false);
        ds.setFilter(QString::fromLatin1(kFilters[runs % std::size(kFilters)]));
        auto t0 = std::chrono::steady_clock::now();
        ds.setFiltered(true);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
        benchmark::DoNotOptimize(ds.recordCount());
    }
    const double each = total / runs;
    state.SetLabel("ratio: client filter / the same where, bare; ratio_all_rows: / every row, bare");
    state.counters["ratio"] = each / bareWhere;
    state.counters["ratio_all_rows"] = each / e.bare;
    state.counters["bare_where_ms"] = bareWhere * 1000;
    state.counters["ms"] = each * 1000;
}

// The two orders in turn, each as the data set's sort and the engine's order by.
const char* const kSorts[][2] = {{"Title , BeginDate DESC", "Title, BeginDate desc"},
                                 {"Name_Currency DESC , Summa", "Name_Currency desc, Summa"}};

// ratio: sorting the rows read against the engine reading them with the
// same order by; ratio_all_rows: against reading every row unsorted.
void BM_DataSetTwoFieldSort(benchmark::State& state)
{
    Env& e = env();
    double bareOrder = 0;
    for (const auto& sort : kSorts) {
        const QByteArray sql = QByteArray("select * from WorkView order by ") + sort[1] + ';';
        bareOrder += bench::bestSeconds([&] { bareLoop(e.conn.handle(), sql.constData()); });
    }
    bareOrder /= std::size(kSorts);
    kit::DataSet ds;
    ds.setCommandText(kSql);
    ds.open();
    double total = 0;
    long runs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ds.setSort(QString::fromLatin1(kSorts[runs % std::size(kSorts)][0]));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
    }
    const double each = total / runs;
    state.SetLabel("ratio: sort / the same order by, bare; ratio_all_rows: / every row, bare");
    state.counters["ratio"] = each / bareOrder;
    state.counters["ratio_all_rows"] = each / e.bare;
    state.counters["bare_order_ms"] = bareOrder * 1000;
    state.counters["ms"] = each * 1000;
}

// The heap a cached WorkView row takes against the row's share of the file
// (the pages of Works with its index, and of the objects and currencies the
// view joins in).
void BM_DataSetMemory(benchmark::State& state)
{
    Env& e = env();
    double perRow = 0;
    for (auto _ : state) {
        kit::DataSet::releaseKeptCells();
        malloc_trim(0);
        const qint64 before = qint64(mallinfo2().uordblks);
        {
            kit::DataSet ds;
            ds.setCommandText(kSql);
            ds.open();
            perRow = double(qint64(mallinfo2().uordblks) - before) / ds.recordCount();
        }
    }
    const QVariant pages = e.conn.scalar(
        "select sum(pgsize) from dbstat where name in ('Works', 'WorksObject', 'ObjectTree', 'Currency');");
    const double fileBytes = pages.isValid()
        ? pages.toDouble()
        : e.conn.scalar("pragma page_count;").toDouble() * e.conn.scalar("pragma page_size;").toDouble();
    state.counters["bytes_per_row"] = perRow;
    state.counters["file_bytes_per_row"] = fileBytes / kRows;
    state.counters["ratio_memory_file"] = perRow / (fileBytes / kRows);
}

} // namespace

BENCHMARK(BM_BareSqliteLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DataSetClientFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetTwoFieldSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
