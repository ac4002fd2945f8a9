// Deleting an object from the job window's tree, the object holding 10^4
// works, 10^4 work-by-person rows and 10^4 consumption rows (and a few
// defects and incomes), as a ratio to the bare statements in one
// transaction: the five deletes of the object's rows and the delete of its
// own row.
#include "BenchFixture.h"

#include <access/ZundADOQuery.h>
#include <database/DatabaseCreator.h>
#include <database/UpgradeDatabase.h>
#include <framework/msDBTreeView.h>
#include <jobs/JobFrm.h>
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/ScriptedDialogs.h>
#include <shared/Globals.h>
#include <shared/Translation.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

namespace {

// Works and RasMat each get this many rows, and WorkPerson gets the same number because it takes
// one row per work of the object.
constexpr int kRows = 10000;
// The bare delete and the count of rows left spell the number 2 in their SQL text, so a change
// here has to be made there too.
constexpr int kObject = 2; // the object deleted; object 3 keeps 10^3 works

// Handles the pending events and then runs the idle updates at once, so that work put off by one
// step is not charged to the next timed one.
void settle()
{
    QCoreApplication::processEvents();
    kit::IdleUpdates::instance()->runNow();
}

double seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The object's row and its rows, made again before each deletion.
void makeObject(kit::Connection& c)
{
    const QVariantMap id {{"id", kObject}};
    // Works has to be filled before WorkPerson, which selects its work numbers from there. The
    // sums agree with the amounts: i = 7 gives 7 units at 2.5, a sum of 17.5, in currency 2 + 7 %
    // 3 = 3.
    bench::DatabaseBuilder(c)
        .exec("insert into ObjectTree (ID, OwnerID, Type, State, Title, Path) "
              "values (:id, 1, 1, 0, 'Корпус 2', 'Корпус 2');",
              id)
        .rows("Works (IObject, Name_Work, Units, UnitPrice, Summa, ICurrency, Active, Commited)",
              ":id, 'Работа ' || i, i % 100, 2.5, (i % 100) * 2.5, 2 + i % 3, 1, i % 2", kRows, id)
        .exec("insert into WorkPerson (IWork, IPerson, Amount, Cost, Summa, Active, Commited) "
              "select ID_Work, 1, 1, 2, 2, 1, 1 from Works where IObject = :id;",
              id)
        .rows("RasMat (IObject, ISupply, Amount, UnitPrice, Summa, ICurrency, Active, Commited)",
              ":id, 1, i % 10, 3, (i % 10) * 3, 2, 1, 1", kRows, id)
        .rows("Defects (IObject, NDate, Name_Defect)", ":id, '2024-01-01', 'Дефект ' || i", 10, id)
        .rows("Incom (IObject, Name_Incom, Value_Incom, ICurrency)", ":id, 'Поступление ' || i, i, 2", 10, id)
        .done();
}

QString objectDatabase()
{
    // Object 2 is left out on purpose, because makeObject inserts it under that fixed ID before
    // each deletion. Person 1 and supply 1 must exist here, since the rows made there refer to
    // them.
    return bench::DatabaseBuilder(bench::scratchPath(QStringLiteral("objectdelete.db")))
        .exec("insert into ObjectTree (ID, OwnerID, Type, State, Title, Path) values "
              "(1, 0, 0, 1, 'Объекты', ''), (3, 1, 1, 0, 'Корпус 3', 'Корпус 3');")
        .exec("insert into Persons (ID_Person, FIO) values (1, 'Петров');")
        .exec("insert into Supply (ID_Supply, Amount, UnitPrice, Summa, ICurrency, Active, Commited) "
              "values (1, 100000, 1, 100000, 2, 1, 1);")
        .rows("Works (IObject, Name_Work, Units, UnitPrice, Summa, ICurrency, Active, Commited)",
              "3, 'Работа ' || i, 1, 1, 1, 2, 1, 1", 1000)
        .done();
}

// WorkPerson goes first: its rows are found through Works, so once the works were gone the
// subquery would match nothing. The single transaction saves a commit per statement.
const char* const kBareDelete =
    "begin;"
    "delete from WorkPerson where IWork in (select ID_Work from [Works] where IObject = 2);"
    "delete from [Works] where IObject = 2;"
    "delete from RasMat where IObject = 2;"
    "delete from Defects where IObject = 2;"
    "delete from Incom where IObject = 2;"
    "delete from ObjectTree where ID = 2;"
    "commit;";

void BM_JobFormDeleteObject(benchmark::State& state)
{
    QTemporaryDir dir;
    SetProgramLocation(dir.path(), QStringLiteral("tervane"));
    QString err;
    const QString lang = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Lang.ini"));
    if (!OpenLanguageFile(lang, &err))
        throw std::runtime_error(err.toStdString());
    kit::Connection conn;
    conn.setDatabaseName(objectDatabase());
    conn.open();
    // The globals point at locals of this function, so they are cleared at the end, before the
    // locals go.
    kit::Connection::setDefaultConnection(&conn);
    SetMainConnection(&conn);
    TZundADOQuery qry;
    qry.setConnection(&conn);
    SetSharedQuery(&qry);
    UpgradeDatabase();
    DatabaseUpgraded = false;
    CurrentRoleId = NobodyRoleId;
    DefaultCurrencyId = 2;
    kit::ScriptedDialogs dialogs;

    // Each run makes the object anew outside the timed part, as the delete before it took the
    // object away. The last run leaves no object 2, so the loop below can insert it again.
    double bareBest = 1e99;
    for (int run = 0; run < 5; ++run) {
        makeObject(conn);
        bareBest = std::min(
            bareBest, seconds([&] { sqlite3_exec(conn.handle(), kBareDelete, nullptr, nullptr, nullptr); }));
    }

    // The pointer turns null when the window deletes itself, which makes the delete at the end
    // harmless in that case.
    QPointer<TJobForm> w = new TJobForm;
    w->resize(1200, 760);
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        throw std::runtime_error("the job window did not become active");
    settle();
    double best = 1e99;
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        makeObject(conn);
        // The object was inserted behind the window's back, so the data set and then the tree are
        // read again before FindNode looks for it.
        the<TZundADODataSet>(w, "dsObjectTree")->close();
        the<TZundADODataSet>(w, "dsObjectTree")->open();
        the<TmsDBTreeView>(w, "ComplectTree")->Reopen();
        the<TmsDBTreeView>(w, "ComplectTree")
            ->SetSelected(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(kObject));
        settle();
        // The answers are queued before the action is triggered, since nobody is there to click a
        // box that opens inside it.
        dialogs.answerMessageBox(kit::IDYES).answerMessageBox(kit::IDYES);
        state.ResumeTiming();
        best = std::min(best, seconds([&] {
                            the<QAction>(w, "DelNode")->trigger();
                            QCoreApplication::processEvents();
                        }));
        // Shows that the time belongs to a deletion that took place: 0 when these three tables are
        // clear of the object, 10000 + 10000 + 1 = 20001 if nothing was deleted. The counter keeps
        // the last round's value.
        left = conn.scalar("select (select count(*) from Works where IObject = 2) + "
                           "(select count(*) from RasMat where IObject = 2) + "
                           "(select count(*) from ObjectTree where ID = 2);")
                   .toInt();
    }
    state.counters["ratio"] = best / bareBest;
    state.counters["bare_ms"] = bareBest * 1000;
    state.counters["ms"] = best * 1000;
    state.counters["rows_left"] = left;

    w->close();
    settle();
    // processEvents alone does not deliver deferred deletes outside an event loop, so they are
    // sent by name while the connection and the shared query still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete w.data();
    JobForm = nullptr;
    SetSharedQuery(nullptr);
    SetMainConnection(nullptr);
    kit::Connection::setDefaultConnection(nullptr);
}

} // namespace

BENCHMARK(BM_JobFormDeleteObject)->Unit(benchmark::kMillisecond)->Iterations(5);
