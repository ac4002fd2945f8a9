// Copying a firm of 10^5 works between its file and PostgreSQL, each way, as
// a ratio to the bare engines moving the same rows (sqlite3 read and libpq
// COPY; libpq read and sqlite3 insert); and the demo firm's copy each way.
// The server is the throwaway one of scripts/pg-test-server.sh
// (TERVANE_PG_ENV names a running one); without PostgreSQL the benchmarks
// are skipped.
#include "BenchFixture.h"

#include <database/DatabaseCopy.h>
#include <database/DatabaseCreator.h>
#include <kit/data/SqlDialect.h>
#include <kit/data/pg/PgSchema.h>
#include <kit/data/pg/PgSession.h>
#include <shared/Functions.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>

namespace {

constexpr int kRows = 100000;

QString findScript()
{
    for (const QString& start : {QDir::currentPath(), QCoreApplication::applicationDirPath()})
        for (QDir d(start);;) {
            if (QFile::exists(d.filePath(QStringLiteral("scripts/pg-test-server.sh"))))
                return d.filePath(QStringLiteral("scripts/pg-test-server.sh"));
            if (!d.cdUp())
                break;
        }
    return {};
}

void execFile(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct CopyEnv {
    QString skip;
    QString ownEnv;
    std::string stopScript;
    QString base;   // libpq's words for the server, without the database
    QTemporaryDir dir;
    QString works;      // a file of 10^5 works
    QString demo;       // the demo firm's file
    QString worksServer, demoServer;   // the same on the server
    int made = 0;

    CopyEnv()
    {
        QString env = qEnvironmentVariable("TERVANE_PG_ENV");
        const QString script = findScript();
        if (env.isEmpty() && script.isEmpty()) {
            skip = QStringLiteral("scripts/pg-test-server.sh not found");
            return;
        }
        if (env.isEmpty()) {
            QProcess p;
            p.start(QStringLiteral("bash"), {script, QStringLiteral("start")});
            p.waitForFinished(120000);
            if (p.exitCode() != 0) {
                skip = QString::fromUtf8(p.readAllStandardError()).trimmed();
                return;
            }
            stopScript = script.toStdString();
            env = ownEnv = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n').last();
        }
        QFile f(env);
        if (!f.open(QIODevice::ReadOnly)) {
            skip = QStringLiteral("cannot read ") + env;
            return;
        }
        QHash<QString, QString> vars;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (const int eq = line.indexOf('='); eq > 0)
                vars.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        base = QStringLiteral("host=%1 port=%2 user=%3 ").arg(vars.value("PGHOST"), vars.value("PGPORT"), vars.value("PGUSER"));
        admin = base + QStringLiteral("dbname=") + vars.value("PGDATABASE");

        // Both files as the program leaves them after its first start.
        const QByteArray version = "insert into Info (ID_Info, Info_Name) values (2, '" + GetVersionString().toUtf8() + "');";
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

    ~CopyEnv()
    {
        // Past main: no Qt event machinery to run a process with.
        if (!ownEnv.isEmpty())
            std::system(("bash '" + stopScript + "' stop '" + ownEnv.toStdString() + "' >/dev/null 2>&1").c_str());
    }

    QString newDatabase()
    {
        const QString db = QStringLiteral("bench_copy_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        kit::pg::PgSession s;
        s.open(admin);
        s.execScript({QStringLiteral("drop database if exists %1").arg(db), QStringLiteral("create database %1").arg(db)});
        return base + QStringLiteral("dbname=") + db;
    }
    QString newFile() { return dir.filePath(QStringLiteral("copy%1.db").arg(++made)); }

    // An empty database with the program's tables, for the bare loop.
    QString bareServer()
    {
        const QString server = newDatabase();
        kit::pg::PgSession s;
        s.open(server);
        kit::SqlDialect dialect;
        QFile schema(QStringLiteral(":/database/schema.sql"));
        schema.open(QIODevice::ReadOnly);
        kit::pg::schema::create(s, dialect, {QString::fromUtf8(schema.readAll())}, QLocale(QLocale::Russian));
        return server;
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
                    sqlite3_bind_text(st, i + 1, PQgetvalue(r, row, i), PQgetlength(r, row, i), SQLITE_STATIC);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        PQclear(r);
    }

private:
    QString admin;
};

CopyEnv& env()
{
    static CopyEnv e;
    return e;
}

void BM_CopyFileToServer(benchmark::State& state)
{
    CopyEnv& e = env();
    if (!e.skip.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("skipped: ") + e.skip));
        return;
    }
    double bare = 1e99;
    for (int i = 0; i < 3; ++i) {
        const QString t = e.bareServer();
        bare = std::min(bare, bench::bestSeconds([&] { e.bareFileToServer(t); }, 1));
    }
    double copy = 1e99, demo = 1e99;
    for (auto _ : state) {
        const QString a = e.newDatabase(), b = e.newDatabase();
        copy = std::min(copy, bench::bestSeconds([&] { CopyDatabase(e.works, a); }, 1));
        demo = std::min(demo, bench::bestSeconds([&] { CopyDatabase(e.demo, b); }, 1));
    }
    state.counters["rows"] = kRows;
    state.counters["ratio"] = copy / bare;
    state.counters["copy_ms"] = copy * 1000;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["demo_ms"] = demo * 1000;
}

void BM_CopyServerToFile(benchmark::State& state)
{
    CopyEnv& e = env();
    if (!e.skip.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("skipped: ") + e.skip));
        return;
    }
    double bare = 1e99;
    for (int i = 0; i < 3; ++i) {
        const QString t = e.bareFile();
        bare = std::min(bare, bench::bestSeconds([&] { e.bareServerToFile(t); }, 1));
    }
    double copy = 1e99, demo = 1e99;
    for (auto _ : state) {
        const QString a = e.newFile(), b = e.newFile();
        copy = std::min(copy, bench::bestSeconds([&] { CopyDatabase(e.worksServer, a); }, 1));
        demo = std::min(demo, bench::bestSeconds([&] { CopyDatabase(e.demoServer, b); }, 1));
    }
    state.counters["rows"] = kRows;
    state.counters["ratio"] = copy / bare;
    state.counters["copy_ms"] = copy * 1000;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["demo_ms"] = demo * 1000;
}

} // namespace

BENCHMARK(BM_CopyFileToServer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyServerToFile)->Unit(benchmark::kMillisecond)->Iterations(3);
