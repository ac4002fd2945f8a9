// Reading 10^5 rows of WorkView from PostgreSQL through the kit's session, as
// a ratio to a bare libpq loop over the same statement; and the cost of the
// user's collation in a sort. The server is the throwaway one of
// scripts/pg-test-server.sh (TERVANE_PG_ENV names a running one); without
// PostgreSQL the benchmarks are skipped.
#include "BenchFixture.h"
#include "BenchServer.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/SqlDialect.h>
#include <kit/data/pg/PgSession.h>

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>

// The schema is compiled into the program's library; naming its resource
// keeps it linked (outside any namespace, as Qt asks).
static void initScripts()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

constexpr int kRows = 100000;

struct PgEnv {
    bench::PgServer server;
    QString skip; // why the benchmarks cannot run
    QString conninfo;
    kit::pg::PgSession session;
    QString select; // the rewritten statements
    QString sortUser, sortBinary, sortLower;
    double bare = 0;

    PgEnv()
    {
        skip = server.skip;
        if (!skip.isEmpty())
            return;
        try {
            conninfo = server.newDatabase(QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid()));
            session.open(conninfo);
            initScripts();
            bench::PgServer::createSchema(session);
            kit::SqlDialect dialect;
            // The rows of bench::worksDatabase, in the program's own words.
            bench::DatabaseBuilder([&](const QString& sql, const QVariantMap& params) {
                session.exec(dialect.toPostgres(sql), params);
            })
                .root()
                .objects(50, QStringLiteral("Квартира "), 0)
                .works(kRows, 2, 50);
            session.execScript({QStringLiteral("vacuum analyze"), QStringLiteral("set work_mem = '64MB'")});
            select = dialect.toPostgres(QStringLiteral("select * from WorkView;"));
            sortUser = dialect.toPostgres(
                QStringLiteral("select * from WorkView order by Name_Work collate usertext;"));
            sortBinary = dialect.toPostgres(
                QStringLiteral("select * from WorkView order by Name_Work collate binary;"));
            sortLower =
                dialect.toPostgres(QStringLiteral("select * from WorkView order by lower(Name_Work);"));
        } catch (const kit::DbError& e) {
            skip = e.message();
            return;
        }
        bareLoop(select); // the server's caches warm
        bare = bench::bestSeconds([this] { bareLoop(select); });
    }

    // The session goes before the server it is on.
    ~PgEnv() { session.close(); }

    // libpq alone: the statement's rows, each value's bytes touched.
    void bareLoop(const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        PGresult* r =
            PQexecParams(session.handle(), text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        long long sink = 0;
        const int rows = PQntuples(r), cols = PQnfields(r);
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < cols; ++c)
                if (!PQgetisnull(r, i, c))
                    sink += PQgetlength(r, i, c) + (PQgetvalue(r, i, c)[0] != 0);
        PQclear(r);
        benchmark::DoNotOptimize(sink);
    }

    // The session: the same rows as the kit's values, as a data set holds them.
    int sessionRead(const QString& sql)
    {
        kit::pg::PgResult r = session.exec(sql);
        const int cols = r.columnCount();
        auto cells = std::make_unique<QVariant[]>(size_t(r.rowCount()) * size_t(cols));
        for (int i = 0; i < r.rowCount(); ++i)
            r.readRow(i, cells.get() + size_t(i) * size_t(cols));
        return r.rowCount();
    }
};

PgEnv& env()
{
    static PgEnv e;
    return e;
}

void BM_BarePgLoop(benchmark::State& state)
{
    PgEnv& e = env();
    if (!e.skip.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("skipped: ") + e.skip));
        return;
    }
    for (auto _ : state)
        e.bareLoop(e.select);
    state.counters["rows"] = kRows;
}

void BM_PgSessionRead(benchmark::State& state)
{
    PgEnv& e = env();
    if (!e.skip.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("skipped: ") + e.skip));
        return;
    }
    double best = 1e99;
    int rows = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        rows = e.sessionRead(e.select);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["rows"] = rows;
    state.counters["ratio"] = best / e.bare;
    state.counters["bare_ms"] = e.bare * 1000;
}

// The program's road: a data set opening the view on a connection named by
// the server's address, against the bare libpq loop over the statement as
// the program writes it (the data set puts rows without an order in the
// order of their key, as a file gives them, by itself).
void BM_PgDataSetOpen(benchmark::State& state)
{
    PgEnv& e = env();
    if (!e.skip.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("skipped: ") + e.skip));
        return;
    }
    kit::Connection conn;
    conn.setDatabaseName(e.conninfo);
    conn.open();
    // The bare loop runs beside each open, so both see the machine alike.
    double best = 1e99, bare = 1e99;
    int rows = 0;
    for (auto _ : state) {
        bare = std::min(bare, bench::bestSeconds([&] { e.bareLoop(e.select); }, 1));
        kit::DataSet ds;
        ds.setConnection(&conn);
        ds.setCommandText(QStringLiteral("select * from WorkView;"));
        auto t0 = std::chrono::steady_clock::now();
        ds.open();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        rows = ds.recordCount();
    }
    state.counters["rows"] = rows;
    state.counters["ratio"] = best / bare;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["ms"] = best * 1000;
}

// Sorting by the user's collation (ICU, case-blind) against the plain
// byte order and against lower(), each a bare loop.
void BM_PgSortCollation(benchmark::State& state)
{
    PgEnv& e = env();
    if (!e.skip.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("skipped: ") + e.skip));
        return;
    }
    double user = 0, binary = 0, lower = 0;
    for (auto _ : state) {
        user = bench::bestSeconds([&] { e.bareLoop(e.sortUser); }, 3);
        binary = bench::bestSeconds([&] { e.bareLoop(e.sortBinary); }, 3);
        lower = bench::bestSeconds([&] { e.bareLoop(e.sortLower); }, 3);
    }
    state.counters["ratio_usertext"] = user / binary;
    state.counters["ratio_lower"] = lower / binary;
    state.counters["binary_ms"] = binary * 1000;
}

} // namespace

BENCHMARK(BM_BarePgLoop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PgSessionRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PgDataSetOpen)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_PgSortCollation)->Unit(benchmark::kMillisecond)->Iterations(1);
