// "An object and those below it" out of a tree of 10^4 objects (a root, 10
// houses, 100 entrances, the rest flats), the house holding 10^3 of them,
// chosen by walking the tree's keys against matching the stored path text
// as the reports did before. Two figures, each keys over path (no slower
// means at most 1): ratio_objects for the objects alone, ratio_report for
// the summary report's works of the house (10^5 works in all, through the
// kit's data set as the report reads them: the walk, then the view limited
// to the keys it gave). ratio_report_subquery is the walk as a subquery of
// the report's one statement, which the view cannot use its indexes for.
// Argument 0 runs on the SQLite file, 1 on the PostgreSQL server.
#include "BenchFixture.h"
#include "BenchServer.h"

#include <database/DatabaseCreator.h>
#include <database/UpgradeDatabase.h>
#include <framework/ObjectSubtree.h>
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/DbError.h>
#include <kit/data/pg/PgSession.h>
#include <reports/ReportHelpers.h>
#include <shared/Translation.h>

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kObjects = 10000;
constexpr int kHouse = 2; // its subtree: itself, 10 entrances and 989 flats

// Paths as the job window stores them: the titles below the root joined by "/".
void fill(bench::DatabaseBuilder& b)
{
    b.exec("insert into ObjectTree (ID, OwnerID, Type, State, Title, Path) values (1, 0, 0, 1, "
           "'Объекты', '');")
        .rows("ObjectTree (ID, OwnerID, Type, State, Title, Path)",
              "i + 1, 1, 0, 1, 'Дом ' || i, 'Дом ' || i", 10)
        .rows("ObjectTree (ID, OwnerID, Type, State, Title, Path)",
              "i + 11, 2 + (i - 1) % 10, 0, 1, 'Подъезд ' || i, "
              "'Дом ' || (1 + (i - 1) % 10) || '/Подъезд ' || i",
              100)
        .rows("ObjectTree (ID, OwnerID, Type, State, Title, Path)",
              "i + 111, 12 + (i - 1) % 100, 1, 0, 'Кв. ' || i, "
              "'Дом ' || (1 + (i - 1) % 100 % 10) || '/Подъезд ' || (1 + (i - 1) % 100) || '/Кв. ' || i",
              kObjects - 111)
        .works(100000, 1, kObjects)
        .exec(PivotViewSql());
}

void openLanguage()
{
    QString err;
    const QString lang = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Lang.ini"));
    if (!OpenLanguageFile(lang, &err))
        throw std::runtime_error(err.toStdString());
}

// The reports' statement before: the house's path and the paths below it.
const char* const kPathReport = "select  *  from PivotView where Category = :category and "
                                "(Title = :path or Title like :pattern escape '\\');";

struct Env {
    std::unique_ptr<bench::PgServer> server; // outlives the connection to it
    kit::Connection conn;
    QString path;
    QString skip; // why the server's run cannot be

    explicit Env(bool onServer)
    {
        openLanguage();
        if (!onServer) {
            conn.setDatabaseName(bench::database(QStringLiteral("subtree.db"), fill));
        } else {
            server = std::make_unique<bench::PgServer>();
            skip = server->skip;
            if (!skip.isEmpty())
                return;
            try {
                const QString conninfo =
                    server->newDatabase(QStringLiteral("subtree_%1").arg(QCoreApplication::applicationPid()));
                QString err;
                if (!CreateServerDatabase(conninfo, false, &err))
                    throw kit::DbError(err);
                conn.setDatabaseName(conninfo);
                conn.open();
                bench::DatabaseBuilder b(
                    [this](const QString& sql, const QVariantMap& params) { conn.exec(sql, params); });
                fill(b);
                // The planner's figures of the new rows, as the server's own
                // vacuum would leave them (no statement of the program).
                kit::pg::PgSession admin;
                admin.open(conninfo);
                admin.exec(QStringLiteral("vacuum analyze"));
                admin.close();
            } catch (const kit::DbError& e) {
                skip = e.message();
                return;
            }
        }
        if (!conn.isOpen())
            conn.open();
        path = conn.scalar(QStringLiteral("select Path from ObjectTree where ID = :id;"), {{"id", kHouse}})
                   .toString();
    }

    int count(const QString& sql, const QVariantMap& params)
    {
        kit::DataSet ds;
        ds.setConnection(&conn);
        ds.setCommandText(sql);
        ds.setParams(params);
        ds.open();
        return ds.recordCount();
    }

    int objectsByKeys()
    {
        return count(QStringLiteral("select ID from ObjectTree where ") +
                         InObjectSubtreeSql(QStringLiteral("ID")),
                     {{"id", kHouse}});
    }
    int objectsByPath()
    {
        return count(QStringLiteral("select ID from ObjectTree where Path = :path or Path like :pattern "
                                    "escape '\\';"),
                     {{"path", path}, {"pattern", path + QStringLiteral("/%")}});
    }

    int reportByKeys()
    {
        kit::DataSet ds;
        ds.setConnection(&conn);
        SetPivotStatement(ds, QStringLiteral("TNS_CATEGORY_WORK_PAMENTS"),
                          ReportObject {.jobFormOpen = true, .path = path, .title = path, .id = kHouse});
        ds.open();
        return ds.recordCount();
    }
    // The walk as a subquery of the one statement, for comparison: the
    // view looks each row up in the walk's result.
    int reportBySubquery()
    {
        return count(
            QStringLiteral("select  *  from PivotView where Category = :category and ") +
                InObjectSubtreeSql(QStringLiteral("ID_Object")) + QLatin1Char(';'),
            {{"category", TranslateKey(QStringLiteral("TNS_CATEGORY_WORK_PAMENTS"))}, {"id", kHouse}});
    }
    int reportByPath()
    {
        return count(QLatin1String(kPathReport),
                     {{"category", TranslateKey(QStringLiteral("TNS_CATEGORY_WORK_PAMENTS"))},
                      {"path", path},
                      {"pattern", path + QStringLiteral("/%")}});
    }
};

Env& env(bool onServer)
{
    static Env* e[2] = {nullptr, nullptr}; // each lives for the run
    if (!e[onServer])
        e[onServer] = new Env(onServer);
    return *e[onServer];
}

void BM_SubtreeByKeys(benchmark::State& state)
{
    Env& e = env(state.range(0) == 1);
    if (!e.skip.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("skipped: ") + e.skip));
        return;
    }
    const int objects = e.objectsByKeys();
    if (objects != e.objectsByPath())
        throw std::runtime_error("the two selections differ");
    const int works = e.reportByKeys();
    if (works != e.reportByPath() || works != e.reportBySubquery())
        throw std::runtime_error("the two report statements differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(e.reportByKeys());
    const double objKeys = bench::bestSeconds([&] { e.objectsByKeys(); }, 9);
    const double objPath = bench::bestSeconds([&] { e.objectsByPath(); }, 9);
    const double repKeys = bench::bestSeconds([&] { e.reportByKeys(); }, 7);
    const double repPath = bench::bestSeconds([&] { e.reportByPath(); }, 7);
    const double repSub = bench::bestSeconds([&] { e.reportBySubquery(); }, 7);
    state.counters["objects"] = objects;
    state.counters["works"] = works;
    state.counters["ms_objects_keys"] = objKeys * 1000;
    state.counters["ms_objects_path"] = objPath * 1000;
    state.counters["ms_report_keys"] = repKeys * 1000;
    state.counters["ms_report_path"] = repPath * 1000;
    state.counters["ratio_objects"] = objKeys / objPath;
    state.counters["ratio_report"] = repKeys / repPath;
    state.counters["ms_report_subquery"] = repSub * 1000;
    state.counters["ratio_report_subquery"] = repSub / repPath;
}

} // namespace

BENCHMARK(BM_SubtreeByKeys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
