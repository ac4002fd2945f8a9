// The job window's personnel tab on 10^3 persons, 10^5 timesheet rows and
// 10^5 rows of work done, each figure as a ratio to the bare statements:
//  - opening the timesheet of a month (against the bare timesheet statement);
//  - moving the cursor across the 31 days of a row, finding each Tabel row
//    (against 31 bare lookups by person and day);
//  - the person filter on the work done (against the bare filtered select).
#include "BenchFixture.h"

#include <access/ZundADOQuery.h>
#include <database/DatabaseCreator.h>
#include <database/UpgradeDatabase.h>
#include <framework/ZundDBGrid.h>
#include <jobs/JobFrm.h>
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/GridColumn.h>
#include <kit/grid/SqlRewrite.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/ScriptedDialogs.h>
#include <kit/ui/TabSheet.h>
#include <shared/Globals.h>
#include <shared/Translation.h>

#include <QAction>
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

constexpr int kPersons = 1000;
// Equals kPersons times the 100 days handed to timesheet(); changing one of the three means
// changing the others.
constexpr int kTabel = 100000;
constexpr int kWorkDone = 100000;
// Every person has a row on each of the first 100 days of 2025: January whole.
const QDate kMonth(2025, 1, 15);

QString personnelDatabase()
{
    // The works carry explicit numbers and are spread over ten objects: i = 9 goes to object 11, i
    // = 10 to object 2.
    return bench::database(QStringLiteral("personnel.db"), [](bench::DatabaseBuilder& b) {
        b.root()
            .objects(10, QStringLiteral("Объект "))
            .persons(kPersons)
            .rows(
                QStringLiteral("Works (ID_Work, IObject, Name_Work, UnitWhat, ICurrency, Active, Commited)"),
                QStringLiteral("i, 2 + i % 10, 'Работа ' || i, 'м2', 2 + i % 3, 1, 1"), 1000)
            .timesheet(kTabel, 100)
            .workDone(kWorkDone, 1000, kPersons);
    });
}

// Integers are bound by name, and the name must include its colon as written in the SQL. The text
// is bound by position, so it has to be the statement's second parameter, as :d is in the Tabel
// lookup; an empty text binds nothing.
void bareSelect(sqlite3* h, const QByteArray& sql, const QList<std::pair<const char*, qint64>>& params = {},
                const QByteArray& text = {})
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    for (const auto& [name, v] : params)
        sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, name), v);
    if (!text.isEmpty())
        sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    const long long sink = bench::stepRows(st);
    sqlite3_finalize(st);
    // Keeps the compiler from dropping the result of reading the rows.
    benchmark::DoNotOptimize(sink);
}

double seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Takes the fastest run, because other load on the machine can only add time.
double best(const std::function<void()>& f, int repeats = 5)
{
    double b = 1e99;
    for (int i = 0; i < repeats; ++i)
        b = std::min(b, seconds(f));
    return b;
}

void settle()
{
    QCoreApplication::processEvents();
    kit::IdleUpdates::instance()->runNow();
}

// Members are destroyed in reverse order, so the query goes before its connection and the folder
// goes last. The destructor body runs ahead of that and clears the globals while their targets are
// still alive.
struct Program {
    QTemporaryDir dir;
    kit::Connection conn;
    TZundADOQuery qry;
    kit::ScriptedDialogs dialogs {kit::ScriptedDialogs::Unscripted::Lenient};

    Program()
    {
        SetProgramLocation(dir.path(), QStringLiteral("tervane"));
        QString err;
        const QString lang =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Lang.ini"));
        // Throws before any global is set: the destructor does not run for a half-built object and
        // could not clear them.
        if (!OpenLanguageFile(lang, &err))
            throw std::runtime_error(err.toStdString());
        conn.setDatabaseName(personnelDatabase());
        conn.open();
        kit::Connection::setDefaultConnection(&conn);
        SetMainConnection(&conn);
        qry.setConnection(&conn);
        SetSharedQuery(&qry);
        // Takes no arguments, so the connection and the shared query have to be in place by now.
        UpgradeDatabase();
        DatabaseUpgraded = false;
        CurrentRoleId = NobodyRoleId;
        DefaultCurrencyId = 2;
    }
    ~Program()
    {
        SetSharedQuery(nullptr);
        SetMainConnection(nullptr);
        kit::Connection::setDefaultConnection(nullptr);
    }
    sqlite3* h() const { return conn.handle(); }
};

// The job window on the personnel tab, the timesheet on kMonth.
struct Window {
    QPointer<TJobForm> w;
    Window()
    {
        w = new TJobForm;
        w->resize(1200, 760);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            throw std::runtime_error("the window did not become active");
        // The month is the one the bare statement is given, so both sides read the same timesheet.
        the<kit::DbDateEdit>(w, "editTabelDate")->setDate(kMonth);
        the<kit::PageControl>(w, "FormPanel")->setActivePage(the<kit::TabSheet>(w, "TabSheetPersonal"));
        settle();
    }
    // Must run while the Program still lives, which is why each benchmark declares the Program
    // first and the Window after it.
    ~Window()
    {
        delete w.data();
        JobForm = nullptr;
        settle();
    }
    // Settles before returning, so a timed call includes the events and idle updates that the page
    // change sets off.
    void show(kit::TabSheet* sheet)
    {
        the<kit::PageControl>(w, "PageControlPersonal")->setActivePage(sheet);
        settle();
    }
};

void BM_TimesheetOpen(benchmark::State& state)
{
    Program p; // one per benchmark: nothing of it may outlive the application
    Window win;
    const QByteArray sql = tabelViewSql().toUtf8();
    const double bare = best([&] {
        bareSelect(p.h(), sql, {{":mon", kMonth.month()}, {":year", kMonth.year()}});
    });
    double fastest = 1e99;
    for (auto _ : state) {
        // Leaves the timesheet first, so that the timed call has a real page change to make.
        win.show(the<kit::TabSheet>(win.w, "TabSheetPersonalPay"));
        fastest = std::min(fastest, seconds([&] { win.show(the<kit::TabSheet>(win.w, "TabSheetTabel")); }));
        state.counters["rows"] = the<kit::DataSet>(win.w, "dsTabelView")->recordCount();
    }
    state.counters["ratio"] = fastest / bare;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["ms"] = fastest * 1000;
}

void BM_TimesheetWalkDays(benchmark::State& state)
{
    Program p; // one per benchmark: nothing of it may outlive the application
    Window win;
    TJobForm* w = win.w;
    // The whole month on screen, as on a 1920 pixels wide screen.
    w->resize(1900, 900);
    w->SetComplectVisible(false);
    win.show(the<kit::TabSheet>(w, "TabSheetTabel"));
    kit::DataSet* view = the<kit::DataSet>(w, "dsTabelView");
    kit::DataSet* record = the<kit::DataSet>(w, "dsTabel");
    TZundDBGrid* grid = the<TZundDBGrid>(w, "gridTabel");
    view->setRecNo(500);
    // The person is read from the window's own row, so the bare lookups ask for the same rows as
    // the walk.
    const qint64 person = view->fieldByName("ID_Person")->asInteger();
    grid->setFocus();
    settle();
    // One lookup per day, as the engine answers it by the index on person and day.
    const QByteArray lookup = "select * from Tabel where IPerson = :p and NDate = :d;";
    // One run covers all 31 lookups, so the ratio sets a whole walk against a whole set of
    // lookups, not day against day.
    const double bare = best([&] {
        for (int day = 1; day <= 31; ++day) {
            const QByteArray d = QDate(kMonth.year(), kMonth.month(), day).toString(Qt::ISODate).toUtf8();
            bareSelect(p.h(), lookup, {{":p", person}}, d);
        }
    });
    // The columns are looked up ahead, to keep the search by field name out of the timed walk.
    QList<kit::GridColumn*> days;
    for (int day = 1; day <= 31; ++day)
        days << grid->columnByField(QStringLiteral("ext%1").arg(day));
    double fastest = 1e99;
    int found = 0;
    for (auto _ : state) {
        // The last round ended on day 31; starting from the name column makes the step to day 1 a
        // real move as well.
        grid->setCurrentColumn(grid->columnByField("FIO"));
        settle();
        fastest =
            std::min(fastest, seconds([&] {
                         found = 0;
                         for (kit::GridColumn* c : days) {
                             grid->setCurrentColumn(c);
                             // Only the window's queued calls are delivered here, without which
                             // the record would not yet have followed the cursor. Other events
                             // wait for settle() after the timing.
                             QCoreApplication::sendPostedEvents(w, QEvent::MetaCall); // the queued finding
                             found += record->fieldByName("IPerson")->asInteger() == person;
                         }
                     }));
        settle();
    }
    // The count is reset each round, so this checks the last walk; a time for a walk that missed
    // rows would mean nothing.
    if (found != 31)
        state.SkipWithError("not every day's row was found");
    state.counters["ratio"] = fastest / bare;
    state.counters["bare_us"] = bare * 1e6;
    state.counters["us"] = fastest * 1e6;
}

void BM_PersonFilterWorkDone(benchmark::State& state)
{
    Program p; // one per benchmark: nothing of it may outlive the application
    Window win;
    TJobForm* w = win.w;
    win.show(the<kit::TabSheet>(w, "TabSheetPersonalWork"));
    the<TZundADODataSet>(w, "dsPersonals")->locate("ID_Person", 123);
    QAction* filter = the<QAction>(w, "PersonFilter");
    kit::DataSet* view = the<kit::DataSet>(w, "dsWorkPersonView");
    double fastest = 1e99;
    QByteArray filtered;
    for (auto _ : state) {
        // The action works as a toggle: this trigger sets the filter and the one at the end of the
        // round lifts it. A round that left it set would make the next one time the removal.
        fastest = std::min(fastest, seconds([&] {
                               filter->trigger();
                               QCoreApplication::processEvents();
                           }));
        state.counters["rows"] = view->recordCount();
        // Taken while the filter is on, so the bare side runs the very text the window ran. That
        // is also why the bare time is measured after the loop here.
        filtered = kit::sql::linesOf(*view).join('\n').toUtf8();
        filter->trigger(); // all rows again
        settle();
    }
    const double bare = best([&] { bareSelect(p.h(), filtered); });
    state.counters["ratio"] = fastest / bare;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["ms"] = fastest * 1000;
}

} // namespace

// With a fixed count the library does not call the function again and again to find one, which
// would build the database and the window each time.
BENCHMARK(BM_TimesheetOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TimesheetWalkDays)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PersonFilterWorkDone)->Unit(benchmark::kMillisecond)->Iterations(5);
