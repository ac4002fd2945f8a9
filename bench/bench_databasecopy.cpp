// Copying a firm of 10^5 works between its file and PostgreSQL, each way, as
// a ratio to the bare engines moving the same rows (sqlite3 read and libpq
// COPY; libpq read and sqlite3 insert); and the demo firm's copy each way.
// The server is the throwaway one of scripts/pg-test-server.sh
// (TERVANE_PG_ENV names a running one); without PostgreSQL the benchmarks
// are skipped.
#include "BenchFixture.h"
#include "BenchServer.h"

#include <database/DatabaseCopy.h>
#include <database/DatabaseCreator.h>
#include <kit/data/SqlDialect.h>
#include <kit/data/pg/PgSession.h>
#include <shared/Functions.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <functional>

namespace {

constexpr int kRows = 100000;

void execFile(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct CopyEnv {
    bench::PgServer pg;
    QString skip;
    QTemporaryDir dir;
    QString works;                   // a file of 10^5 works
    QString demo;                    // the demo firm's file
    QString worksServer, demoServer; // the same on the server
    int made = 0;

    CopyEnv()
    {
        skip = pg.skip;
        if (!skip.isEmpty())
            return;
        // Both files as the program leaves them after its first start.
        const QByteArray version =
            "insert into Info (ID_Info, Info_Name) values (2, '" + GetVersionString().toUtf8() + "');";
        works = dir.filePath(QStringLiteral("works.db"));
        QFile::copy(bench::worksDatabase(kRows), works);
        execFile(works, version.constData());
        demo = dir.filePath(QStringLiteral("demo.db"));
        QString error;
        CreateDatabaseFile(demo, true, &error);
        execFile(demo, version.constData());
        try {
            worksServer = newDatabase();
            CopyDatabase(works, worksServer);
            demoServer = newDatabase();
            CopyDatabase(demo, demoServer);
        } catch (const std::exception& e) {
            skip = QString::fromUtf8(e.what());
        }
    }

    QString newDatabase()
    {
        return pg.newDatabase(
            QStringLiteral("bench_copy_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made));
    }
    QString newFile() { return dir.filePath(QStringLiteral("copy%1.db").arg(++made)); }

    // An empty database with the program's tables, for the bare loop.
    QString bareServer()
    {
        const QString target = newDatabase();
        kit::pg::PgSession s;
        s.open(target);
        bench::PgServer::createSchema(s);
        return target;
    }
    QString bareFile()
    {
        const QString file = newFile();
        QString error;
        CreateDatabaseFile(file, false, &error);
        return file;
    }

    // sqlite3 reading the works and libpq's COPY writing them into the
    // program's table, nothing else.
    void bareFileToServer(const QString& server)
    {
        kit::pg::PgSession s;
        s.open(server);
        PGconn* c = s.handle();
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(works).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select * from Works", -1, &st, nullptr);
        PQclear(PQexec(c, "copy \"Works\" from stdin"));
        QByteArray buf;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < 15; ++i) {
                if (i)
                    buf += '\t';
                if (sqlite3_column_type(st, i) == SQLITE_NULL)
                    buf += "\\N";
                else if (i >= 13)
                    buf += sqlite3_column_int(st, i) ? 't' : 'f';
                else
                    buf += reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            }
            buf += '\n';
            if (buf.size() > (1 << 20)) {
                PQputCopyData(c, buf.constData(), int(buf.size()));
                buf.clear();
            }
        }
        PQputCopyData(c, buf.constData(), int(buf.size()));
        PQputCopyEnd(c, nullptr);
        while (PGresult* r = PQgetResult(c))
            PQclear(r);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    // libpq reading the works and sqlite3 inserting them into the program's
    // table in one transaction.
    void bareServerToFile(const QString& file)
    {
        kit::pg::PgSession s;
        s.open(worksServer);
        PGresult* r = PQexec(s.handle(), "select * from \"Works\"");
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "insert into Works values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        for (int row = 0; row < PQntuples(r); ++row) {
            for (int i = 0; i < 15; ++i) {
                if (PQgetisnull(r, row, i))
                    sqlite3_bind_null(st, i + 1);
                else
                    sqlite3_bind_text(st, i + 1, PQgetvalue(r, row, i), PQgetlength(r, row, i),
                                      SQLITE_STATIC);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        PQclear(r);
    }
};

CopyEnv& env()
{
    static CopyEnv e;
    return e;
}

// One direction: the bare engines into a target each time, then the
// program's copy of the works and of the demo firm.
void measureCopy(benchmark::State& state, const std::function<QString()>& bareTarget,
                 const std::function<void(const QString&)>& bare, const std::function<QString()>& newTarget,
                 const QString& works, const QString& demo)
{
    if (!env().skip.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("skipped: ") + env().skip));
        return;
    }
    double bareBest = 1e99;
    for (int i = 0; i < 3; ++i) {
        const QString t = bareTarget();
        bareBest = std::min(bareBest, bench::bestSeconds([&] { bare(t); }, 1));
    }
    double copy = 1e99, demoBest = 1e99;
    for (auto _ : state) {
        const QString a = newTarget(), b = newTarget();
        copy = std::min(copy, bench::bestSeconds([&] { CopyDatabase(works, a); }, 1));
        demoBest = std::min(demoBest, bench::bestSeconds([&] { CopyDatabase(demo, b); }, 1));
    }
    state.counters["rows"] = kRows;
    state.counters["ratio"] = copy / bareBest;
    state.counters["copy_ms"] = copy * 1000;
    state.counters["bare_ms"] = bareBest * 1000;
    state.counters["demo_ms"] = demoBest * 1000;
}

void BM_CopyFileToServer(benchmark::State& state)
{
    CopyEnv& e = env();
    measureCopy(
        state, [&] { return e.bareServer(); }, [&](const QString& t) { e.bareFileToServer(t); },
        [&] { return e.newDatabase(); }, e.works, e.demo);
}

void BM_CopyServerToFile(benchmark::State& state)
{
    CopyEnv& e = env();
    measureCopy(
        state, [&] { return e.bareFile(); }, [&](const QString& t) { e.bareServerToFile(t); },
        [&] { return e.newFile(); }, e.worksServer, e.demoServer);
}

} // namespace

BENCHMARK(BM_CopyFileToServer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyServerToFile)->Unit(benchmark::kMillisecond)->Iterations(3);
