// The job window's material tabs on 10^5 supplies of 10^4 materials, each
// figure as a ratio to the bare statements the window runs:
//  - opening the supply tab with the material list read again (the view,
//    the shown record and the list of the material editor);
//  - opening the balance tab (the PivotMaterial view over them).
#include "BenchFixture.h"

#include <access/ZundADODataSet.h>
#include <access/ZundADOQuery.h>
#include <database/DatabaseCreator.h>
#include <database/UpgradeDatabase.h>
#include <jobs/JobFrm.h>
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/ScriptedDialogs.h>
#include <kit/ui/TabSheet.h>
#include <shared/Globals.h>
#include <shared/Translation.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace {

// The sizes fix the spread of the rows: supply i goes to material 1 + i % 10000, so each material
// gets exactly ten supplies, and the consumption rows number half the supplies.
constexpr int kMaterials = 10000;
constexpr int kSupplies = 100000;
constexpr int kConsumption = 50000;

// A root with 100 objects; 10^4 materials, 10^5 supplies spread over them,
// and consumption rows drawing on the supplies.
QString supplyDatabase()
{
    return bench::database(QStringLiteral("supply.db"), [](bench::DatabaseBuilder& b) {
        b.root(QStringLiteral("Объект 1"), 0)
            .objects(100, QStringLiteral("Объект "), 2)
            .materials(kMaterials)
            .supplies(kSupplies, kMaterials)
            .consumption(kConsumption, kSupplies, 2, 100);
    });
}

// A bare prepare-step-finalize loop reading every column of every row.
void bareSelect(sqlite3* h, const QByteArray& sql, qint64 param = -1)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    if (param >= 0)
        sqlite3_bind_int64(st, 1, param);
    const long long sink = bench::stepRows(st);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sink);
}

double seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Delivers the pending events first, then runs the idle updates at once instead of waiting for the
// program to fall idle. Called inside a timed step, it makes the work put off by a page change
// count in the figure.
void settle()
{
    QCoreApplication::processEvents();
    kit::IdleUpdates::instance()->runNow();
}

// The program's surroundings: connection, shared query, texts, a folder for
// the layout file, answers to the message boxes; the job window on it.
struct SupplyProgram {
    QTemporaryDir dir;
    kit::Connection conn;
    TZundADOQuery qry;
    kit::ScriptedDialogs dialogs {kit::ScriptedDialogs::Unscripted::Lenient};
    QPointer<TJobForm> window;

    SupplyProgram()
    {
        SetProgramLocation(dir.path(), QStringLiteral("tervane"));
        QString err;
        const QString lang =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Lang.ini"));
        if (!OpenLanguageFile(lang, &err))
            throw std::runtime_error(err.toStdString());
        conn.setDatabaseName(supplyDatabase());
        conn.open();
        kit::Connection::setDefaultConnection(&conn);
        SetMainConnection(&conn);
        qry.setConnection(&conn);
        SetSharedQuery(&qry);
        UpgradeDatabase();
        DatabaseUpgraded = false;
        CurrentRoleId = NobodyRoleId;
        DefaultCurrencyId = 2;
        window = new TJobForm;
        JobForm = window.data();
        window->resize(1200, 760);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qWarning("the window did not become active");
        settle();
    }
    ~SupplyProgram()
    {
        delete window.data();
        JobForm = nullptr;
        SetSharedQuery(nullptr);
        SetMainConnection(nullptr);
        kit::Connection::setDefaultConnection(nullptr);
    }
    sqlite3* h() const { return conn.handle(); }

    void showSummary()
    {
        the<kit::PageControl>(window, "FormPanel")->setActivePage(the<kit::TabSheet>(window, "TabSheet1"));
        settle();
    }
    void showMaterialPage(kit::TabSheet* sheet)
    {
        the<kit::PageControl>(window, "PageControlMaterial")->setActivePage(sheet);
        the<kit::PageControl>(window, "FormPanel")
            ->setActivePage(the<kit::TabSheet>(window, "TabSheetMaterial"));
        settle();
    }
};

// The first call builds everything and both benchmarks share the result. If the constructor
// throws, the pointer stays unset and the next call tries again.
SupplyProgram& program()
{
    // Left to the end of the process: the application goes first.
    static auto* p = new SupplyProgram;
    return *p;
}

void BM_SupplyTabOpen(benchmark::State& state)
{
    SupplyProgram& p = program();
    const double bare = bench::bestSeconds([&] {
        bareSelect(p.h(), "select * from SupplyView;");
        bareSelect(p.h(), "select * from Supply where ID_Supply = ?;", 1);
        bareSelect(p.h(),
                   "select ID_Material, Name_Material, Mark_Material from Materials "
                   "order by Name_Material, Mark_Material;");
    });
    double best = 1e99;
    for (auto _ : state) {
        p.showSummary();
        best = std::min(best, seconds([&] {
                            // The list as every activation reads it, then the tab.
                            the<TZundADODataSet>(p.window, "dsMaterial")->close();
                            the<TZundADODataSet>(p.window, "dsMaterial")->open();
                            p.showMaterialPage(the<kit::TabSheet>(p.window, "TabSheetSupply"));
                        }));
    }
    state.counters["ratio"] = best / bare;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["ms"] = best * 1000;
    state.counters["rows"] = the<kit::DataSet>(p.window, "dsSupplyView")->recordCount();
    state.counters["materials"] = the<TZundADODataSet>(p.window, "dsMaterial")->recordCount();
}

void BM_SupplyBalanceOpen(benchmark::State& state)
{
    SupplyProgram& p = program();
    const double bare = bench::bestSeconds([&] { bareSelect(p.h(), "select * from PivotMaterial;"); });
    double best = 1e99;
    for (auto _ : state) {
        p.showSummary();
        best = std::min(
            best, seconds([&] { p.showMaterialPage(the<kit::TabSheet>(p.window, "TabSheetMatRest")); }));
    }
    state.counters["ratio"] = best / bare;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["ms"] = best * 1000;
    state.counters["rows"] = the<kit::DataSet>(p.window, "dsMatRest")->recordCount();
}

} // namespace

// A fixed count runs the function once, so the bare statements are measured once and best is the
// least of five openings.
BENCHMARK(BM_SupplyTabOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SupplyBalanceOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
