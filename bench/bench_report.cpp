// Laying out the works report over 10^4 lines in five currencies (each
// amount in its currency's column, totals per currency), as a ratio to
// reading the same rows from the summary view into a data set.
#include "BenchFixture.h"

#include <access/ZundADOQuery.h>
#include <database/UpgradeDatabase.h>
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <reports/JobRpt.h>
#include <reports/ReportHelpers.h>
#include <shared/Globals.h>
#include <shared/Translation.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

namespace {

constexpr int kLines = 10000;

// Works over 50 flats; every fifth in a currency the firm added.
QString fiveCurrencyDatabase()
{
    return bench::database(QStringLiteral("works5cur%1.db").arg(kLines), [](bench::DatabaseBuilder& b) {
        b.root().objects(50, QStringLiteral("Квартира "), 0).works(kLines, 2, 50);
        b.exec(QStringLiteral("insert into Currency (ID_Currency, Name_Currency) values (5, 'Злотый')"));
        b.exec(QStringLiteral("update Works set ICurrency = 5, Active = 1 where ID_Work % 5 = 0"));
        b.exec(QStringLiteral("update Works set Active = 1"));
    });
}

struct Env {
    QTemporaryDir dir;
    kit::Connection conn;
    TZundADOQuery qry;
    kit::DataSet ds;
    TJobReport report;
    double read = 0;

    Env()
    {
        SetProgramLocation(dir.path(), QStringLiteral("tervane"));
        QString err;
        const QString lang =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Lang.ini"));
        if (!OpenLanguageFile(lang, &err))
            throw std::runtime_error(err.toStdString());
        conn.setDatabaseName(fiveCurrencyDatabase());
        conn.open();
        kit::Connection::setDefaultConnection(&conn);
        SetMainConnection(&conn);
        qry.setConnection(&conn);
        SetSharedQuery(&qry);
        UpgradeDatabase();
        DatabaseUpgraded = false;
        // The report's own statement, read on its own.
        SetPivotStatement(ds, QStringLiteral("TNS_CATEGORY_WORK_PAMENTS"), ReportObject {});
        ds.setConnection(&conn);
        ds.open(); // warm the page cache
        read = bench::bestSeconds([this] {
            ds.close();
            ds.open();
        });
    }
};

Env& env()
{
    // Left to the end of the process: the application goes first.
    static Env* e = new Env;
    return *e;
}

void BM_ReportLayout(benchmark::State& state)
{
    // Fonts need a GUI application object.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("report layout needs a QGuiApplication in bench/main.cpp");
        return;
    }
    Env& e = env();
    double total = 0;
    long runs = 0;
    int pages = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // Reading, choosing the columns, measuring them and laying out.
        e.report.prepare();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
        pages = e.report.pageCount();
    }
    const double perRun = total / double(runs);
    // The money columns: the amount items of a line.
    QSet<QString> columns;
    for (const kit::PlacedItem& i : e.report.pages().first().items)
        if (i.band == QLatin1String("QRSubDetail1") && i.name.startsWith(QLatin1String("Summa")))
            columns.insert(i.name);
    state.counters["lines"] = e.ds.recordCount();
    state.counters["currencies"] = double(columns.size());
    state.counters["pages"] = pages;
    state.counters["ratio"] = perRun / e.read; // target: at most 3
    state.counters["read_ms"] = e.read * 1000;
    state.counters["layout_ms"] = perRun * 1000;
}
BENCHMARK(BM_ReportLayout)->Unit(benchmark::kMillisecond);

} // namespace
