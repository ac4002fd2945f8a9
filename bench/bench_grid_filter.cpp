// Applying a filter-row condition to a list of 10^5 rows: the statement's
// "1=1" line is rewritten and the data set read again. The bare engine runs
// the same filtered statement in a sqlite3_step loop.
#include "BenchFixture.h"

#include <kit/data/DataSet.h>
#include <kit/grid/FilterCondition.h>
#include <kit/grid/SqlRewrite.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Measures how long it takes to turn the text of a filter cell into a condition, put it into the
// list's statement and reopen the data set. The bare figure comes first, from the same rewritten
// statement stepped through bareCount(). Each pass then starts from the unfiltered list, opened
// outside the timed part, and the fastest pass is divided by the bare time.
constexpr int kRows = 100000;
const char* kListSql = "select * from WorkView\nwhere\n1=1\n;";

long long bareCount(sqlite3* h, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    QByteArray text = sql.toUtf8();
    sqlite3_prepare_v2(h, text.constData(), -1, &st, nullptr);
    const long long sink = bench::stepRows(st);
    sqlite3_finalize(st);
    return sink;
}

void BM_FilterRowApply(benchmark::State& state)
{
    kit::Connection conn;
    conn.setDatabaseName(bench::worksDatabase(kRows));
    conn.open();
    kit::Connection::setDefaultConnection(&conn);

    kit::DataSet ds;
    ds.setCommandText(QString::fromLatin1(kListSql));
    ds.open();
    // Built by the same calls as in the loop, so both sides run the same where.
    const kit::FilterCondition cond =
        kit::FilterCondition::parse(QStringLiteral(">= 50"), *ds.fieldByName("Units"));
    const QString filtered =
        kit::sql::applyFilter(kit::sql::splitLines(ds.commandText()), cond.sql()).join('\n');
    const double bare =
        bench::bestSeconds([&] { benchmark::DoNotOptimize(bareCount(conn.handle(), filtered)); });

    // Taken before any rewrite. Every pass puts it back, otherwise the second one would filter a
    // statement that already carries the condition.
    const QStringList plain = kit::sql::splitLines(ds.commandText());
    double best = 1e99;
    for (auto _ : state) {
        ds.close();
        ds.setCommandText(plain.join('\n'));
        ds.open();
        auto t0 = std::chrono::steady_clock::now();
        // What the grid does when a cell's text is applied.
        const kit::FilterCondition c =
            kit::FilterCondition::parse(QStringLiteral(">= 50"), *ds.fieldByName("Units"));
        kit::sql::setLines(ds, kit::sql::applyFilter(kit::sql::linesOf(ds), c.sql()));
        ds.close();
        ds.open();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetLabel("ratio: filter row applied and read / the same where, bare");
    // The rows left by the filter in the last pass, not kRows.
    state.counters["rows"] = ds.recordCount();
    state.counters["bare_ms"] = bare * 1000;
    state.counters["ratio"] = best / bare;
}

} // namespace

BENCHMARK(BM_FilterRowApply)->Unit(benchmark::kMillisecond)->MinTime(1.0);
