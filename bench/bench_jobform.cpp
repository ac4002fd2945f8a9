// The job window on 10^4 objects and 10^5 works (with the summary view over
// them), each figure as a ratio to the bare statements the window runs:
//  - opening the window (each statement it ran, from its statement log,
//    once on the bare side), and bringing it to the front against its
//    opening;
//  - moving the tree's selection between objects with the works tab shown
//    (against the bare parameterised WorkView select of the new object);
//  - expanding a folder (its post, the path update, the activation);
//  - RebuildObjectPaths on 10^4 nodes against 10^3 (linear: 10);
//  - ticking "show all" on the works tab (against select * from WorkView);
//  - copying 10^3 selected works to an object (against the insert-select);
//  - the memory the window holds per cached row of WorkView against the
//    size of the same rows in the database file.
#include "BenchFixture.h"

#include <access/ZundADODataSet.h>
#include <access/ZundADOQuery.h>
#include <database/DatabaseCreator.h>
#include <database/UpgradeDatabase.h>
#include <framework/ZundDBGrid.h>
#include <framework/msDBTreeView.h>
#include <jobs/JobFrm.h>
#include <jobs/ObjectTreeRules.h>
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/ui/Application.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/ScriptedDialogs.h>
#include <kit/ui/TabSheet.h>
#include <shared/Globals.h>
#include <shared/Translation.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <malloc.h>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kObjects = 10000;
constexpr int kWorks = 100000;

// A root, 100 folders under it and the records under the folders; the
// works spread over the records, about ten each.
QString jobDatabase(int objects, int works)
{
    return bench::database(QStringLiteral("job%1_%2.db").arg(objects).arg(works),
                           [=](bench::DatabaseBuilder& b) {
                               b.tree(objects, {100});
                               if (works > 0)
                                   b.works(works, 102, objects - 101);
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

void bareExec(sqlite3* h, const QByteArray& sql)
{
    sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
}

double seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void settle()
{
    QCoreApplication::processEvents();
    kit::IdleUpdates::instance()->runNow();
}

// The program's surroundings for one database: connection, shared query,
// texts, a folder for the layout file, answers to the message boxes.
struct Program {
    QTemporaryDir dir;
    kit::Connection conn;
    TZundADOQuery qry;
    kit::ScriptedDialogs dialogs {kit::ScriptedDialogs::Unscripted::Lenient};

    explicit Program(const QString& db)
    {
        SetProgramLocation(dir.path(), QStringLiteral("tervane"));
        QString err;
        const QString lang =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Lang.ini"));
        if (!OpenLanguageFile(lang, &err))
            throw std::runtime_error(err.toStdString());
        conn.setDatabaseName(db);
        conn.open();
        kit::Connection::setDefaultConnection(&conn);
        SetMainConnection(&conn);
        qry.setConnection(&conn);
        SetSharedQuery(&qry);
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

std::unique_ptr<Program>& sharedProgram()
{
    // Left to the end of the process: the application goes first.
    static auto* p = new std::unique_ptr<Program>;
    return *p;
}

// The program over 10^4 objects and 10^5 works, made on first use.
Program& program()
{
    if (!sharedProgram())
        sharedProgram() = std::make_unique<Program>(jobDatabase(kObjects, kWorks));
    return *sharedProgram();
}

TJobForm* openWindow()
{
    auto* w = new TJobForm;
    w->resize(1200, 760);
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("bench: the job window did not become active");
    settle();
    return w;
}

void closeWindow(TJobForm* window)
{
    QPointer<TJobForm> w(window);
    w->close(); // it deletes itself
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete w.data();
    JobForm = nullptr;
}

// ratio: opening, showing and activating the window against each of its
// statements run once by the bare engine; ratio_front_open: bringing the
// open window to the front (its deactivation and activation, nothing
// changed in between) against its opening.
void BM_JobFormOpen(benchmark::State& state)
{
    Program& p = program();
    // The statements of one opening, showing and activation, as the
    // window runs them; the bare side runs each once.
    QStringList log;
    p.conn.setStatementLog([&](const QString& sql) { log << sql; });
    closeWindow(openWindow());
    p.conn.setStatementLog(nullptr);
    const QStringList once = bench::distinctStatements(log);
    const double bare = bench::bestSeconds([&] { bench::bareReads(p.h(), once); }, 5);
    double best = 1e99;
    double front = 1e99;
    for (auto _ : state) {
        TJobForm* w = nullptr;
        best = std::min(best, seconds([&] { w = openWindow(); }));
        // The window is opened showing its first rows; by the time the user
        // brings it back to the front the rest of its summary is in.
        if (auto* summary = w->findChild<kit::DataSet*>(QStringLiteral("dsPivotSum")))
            summary->waitForRead();
        for (int k = 0; k < 3; ++k)
            front = std::min(front, seconds([&] {
                                 w->FormDeactivate();
                                 w->FormActivate();
                                 settle();
                             }));
        closeWindow(w);
    }
    state.SetLabel("ratio: open / each statement once, bare; ratio_front_open: to the front / open");
    state.counters["ratio"] = best / bare;
    state.counters["ratio_front_open"] = front / best;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["ms"] = best * 1000;
    state.counters["front_ms"] = front * 1000;
    state.counters["statements"] = double(log.size());
    state.counters["distinct"] = double(once.size());
}

// The works tab shown on the given window.
void showWorks(TJobForm* w)
{
    the<kit::PageControl>(w, "FormPanel")->setActivePage(the<kit::TabSheet>(w, "TabSheetWork"));
    settle();
}

void BM_JobFormMoveObject(benchmark::State& state)
{
    Program& p = program();
    TJobForm* w = openWindow();
    showWorks(w);
    QList<TmsTreeNode*> records;
    for (int id = 102; id < 102 + 500; ++id)
        records << the<TmsDBTreeView>(w, "ComplectTree")->FindNode(id);
    const QByteArray sql = "select * from WorkView where ID_Object = ?;";
    int i = 0;
    int j = 0;
    // The bare select is timed beside each round of moves, so a busy
    // moment of the machine weighs on both sides alike.
    double bare = 1e99;
    double best = 1e99;
    for (auto _ : state) {
        for (int round = 0; round < 4; ++round) {
            bare = std::min(bare,
                            seconds([&] {
                                for (int k = 0; k < 200; ++k)
                                    bareSelect(p.h(), sql, 102 + (j++ * 37) % 500);
                            }) / 200);
            // The window's work of a move; painting comes after, once the
            // event loop is back.
            best = std::min(
                best,
                seconds([&] {
                    for (int k = 0; k < 200; ++k)
                        the<TmsDBTreeView>(w, "ComplectTree")->SetSelected(records[(i++ * 37) % 500]);
                }) / 200);
            settle();
        }
    }
    state.counters["ratio"] = best / bare;
    state.counters["bare_us"] = bare * 1e6;
    state.counters["us"] = best * 1e6;
    state.counters["rows"] = the<kit::DataSet>(w, "dsWorkView")->recordCount();
    closeWindow(w);
}

void BM_JobFormExpandFolder(benchmark::State& state)
{
    Program& p = program();
    TJobForm* w = openWindow();
    showWorks(w);
    TmsTreeNode* folder = the<TmsDBTreeView>(w, "ComplectTree")->FindNode(3); // a collapsed folder (State 0)
    const QVariant state0 = p.conn.scalar(QStringLiteral("select State from ObjectTree where ID = 3;"));
    // The statements of one expansion (the state, the lists, the works tab
    // again) as the window runs them; the bare side runs each once.
    auto toggle = [&] {
        kit::runGuarded([&] {
            the<TmsDBTreeView>(w, "ComplectTree")->IsExpanded(folder)
                ? the<TmsDBTreeView>(w, "ComplectTree")->CollapseNode(folder)
                : the<TmsDBTreeView>(w, "ComplectTree")->ExpandNode(folder);
        });
        settle();
    };
    QStringList log;
    p.conn.setStatementLog([&](const QString& sql) { log << sql; });
    toggle();
    p.conn.setStatementLog(nullptr);
    toggle();
    const QStringList once = bench::distinctStatements(log);
    const double bare = bench::bestSeconds(
        [&] {
            bareExec(p.h(), "update ObjectTree set State = 1 - State where ID = 3;");
            bench::bareReads(p.h(), once);
        },
        5);
    // The state as the window read it: another user's change would be refused.
    p.conn.exec(QStringLiteral("update ObjectTree set State = :s where ID = 3;"),
                {{QStringLiteral("s"), state0}});
    double best = 1e99;
    for (auto _ : state) {
        const bool open = the<TmsDBTreeView>(w, "ComplectTree")->IsExpanded(folder);
        best = std::min(best, seconds([&] {
                            kit::runGuarded([&] {
                                open ? the<TmsDBTreeView>(w, "ComplectTree")->CollapseNode(folder)
                                     : the<TmsDBTreeView>(w, "ComplectTree")->ExpandNode(folder);
                            });
                        }));
        settle();
    }
    state.SetLabel("ratio: expanding or collapsing / each statement it ran once, bare");
    state.counters["ratio"] = best / bare;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["ms"] = best * 1000;
    closeWindow(w);
}

// RebuildObjectPaths with every stored path wrong, on a window over a tree
// of the given size.
double rebuildSeconds(int objects)
{
    static QMap<int, double> done;
    if (done.contains(objects))
        return done[objects];
    sharedProgram().reset();
    auto p = std::make_unique<Program>(jobDatabase(objects, 0));
    TJobForm* w = openWindow();
    double best = 1e99;
    for (int run = 0; run < 5; ++run) {
        p->conn.exec("update ObjectTree set Path = 'stale';");
        the<TZundADODataSet>(w, "dsObjectTree")->close();
        the<TZundADODataSet>(w, "dsObjectTree")->open();
        best = std::min(best,
                        seconds([&] { the<TObjectTreeRules>(w, "ObjectTreeRules")->RebuildObjectPaths(); }));
    }
    const bool right = p->conn.scalar("select count(*) from ObjectTree where Path = 'stale'").toInt() == 0;
    closeWindow(w);
    p.reset();
    if (!right)
        throw std::runtime_error("RebuildObjectPaths left stale paths");
    done[objects] = best;
    return best;
}

void BM_JobFormRebuildPaths(benchmark::State& state)
{
    double t1k = 0, t10k = 0;
    for (auto _ : state) {
        t1k = rebuildSeconds(1000);
        t10k = rebuildSeconds(10000);
    }
    state.counters["ratio_10k_1k"] = t10k / t1k;
    state.counters["ms_1k"] = t1k * 1000;
    state.counters["ms_10k"] = t10k * 1000;
}

void BM_JobFormShowAllWorks(benchmark::State& state)
{
    Program& p = program();
    TJobForm* w = openWindow();
    showWorks(w);
    const double bare = bench::bestSeconds([&] { bareSelect(p.h(), "select * from WorkView;"); }, 5);
    double best = 1e99;
    for (auto _ : state) {
        best = std::min(best, seconds([&] {
                            the<QCheckBox>(w, "cbShowAllWork")->click();
                            QCoreApplication::processEvents();
                        }));
        state.counters["rows"] = the<kit::DataSet>(w, "dsWorkView")->recordCount();
        the<QCheckBox>(w, "cbShowAllWork")->click(); // back to the object's own works
        settle();
    }
    state.counters["ratio"] = best / bare;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["ms"] = best * 1000;
    closeWindow(w);
}

void BM_JobFormCopyWorks(benchmark::State& state)
{
    Program& p = program();
    TJobForm* w = openWindow();
    showWorks(w);
    // 10^3 works selected among every object's, released over the grid.
    the<QCheckBox>(w, "cbShowAllWork")->click();
    settle();
    the<TZundDBGrid>(w, "gridWork")->setFocus();
    for (int r = 0; r < 1000; ++r)
        the<TZundDBGrid>(w, "gridWork")->selectRow(r, true);
    // What the grid tells when the mouse is released over it: the works
    // tab hands the statement to the window.
    auto* works = the<TRecordTab>(w, "TabSheetWorkTab");
    QString pending;
    const QMetaObject::Connection capture = QObject::connect(works, &TRecordTab::copyStatementChanged,
                                                             [&](const QString& sql) { pending = sql; });
    emit the<TZundDBGrid>(w, "gridWork")->mouseReleased(Qt::LeftButton, Qt::NoModifier, QPoint());
    QObject::disconnect(capture);
    the<QCheckBox>(w, "cbShowAllWork")->click();
    settle();
    // The target object, its own works shown.
    the<TmsDBTreeView>(w, "ComplectTree")->SetSelected(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(200));
    settle();
    const qint64 top = p.conn.scalar("select max(ID_Work) from Works").toLongLong();
    auto undo = [&] { p.conn.exec(QStringLiteral("delete from Works where ID_Work > %1;").arg(top)); };
    QString bareSql = pending;
    bareSql.replace(QStringLiteral("%d"), QStringLiteral("200"));
    const QByteArray bareUtf8 = bareSql.toUtf8();
    const double bare = bench::bestSeconds(
        [&] {
            bareExec(p.h(), bareUtf8);
            undo();
        },
        5);
    double best = 1e99;
    for (auto _ : state) {
        emit works->copyStatementChanged(pending);
        best = std::min(best, seconds([&] {
                            the<QAction>(w, "CopyToNode")->trigger();
                            QCoreApplication::processEvents();
                        }));
        state.counters["copied"] =
            p.conn.scalar(QStringLiteral("select count(*) from Works where ID_Work > %1").arg(top)).toInt();
        undo();
    }
    state.counters["ratio"] = best / bare;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["ms"] = best * 1000;
    closeWindow(w);
}

// Bytes of the heap in use.
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

void BM_JobFormMemoryPerRow(benchmark::State& state)
{
    Program& p = program();
    TJobForm* w = openWindow();
    showWorks(w);
    double perRow = 0;
    for (auto _ : state) {
        // Memory kept from earlier reads would take the rows without counting.
        kit::DataSet::releaseKeptCells();
        const qint64 before = heapInUse();
        the<QCheckBox>(w, "cbShowAllWork")->click();
        settle();
        const qint64 after = heapInUse();
        perRow = double(after - before) / the<kit::DataSet>(w, "dsWorkView")->recordCount();
        the<QCheckBox>(w, "cbShowAllWork")->click();
        settle();
    }
    // The same rows in the file: the pages of Works (with its index) and of
    // the objects and currencies the view joins in, per work.
    double fileBytes = 0;
    const QVariant pages = p.conn.scalar(
        "select sum(pgsize) from dbstat where name in ('Works', 'WorksObject', 'ObjectTree', 'Currency');");
    if (pages.isValid())
        fileBytes = pages.toDouble();
    else
        fileBytes =
            p.conn.scalar("pragma page_count;").toDouble() * p.conn.scalar("pragma page_size;").toDouble();
    state.counters["bytes_per_row"] = perRow;
    state.counters["file_bytes_per_row"] = fileBytes / kWorks;
    state.counters["ratio_memory_file"] = perRow / (fileBytes / kWorks);
    closeWindow(w);
}

} // namespace

BENCHMARK(BM_JobFormOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JobFormMoveObject)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JobFormExpandFolder)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_JobFormRebuildPaths)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JobFormShowAllWorks)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JobFormCopyWorks)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JobFormMemoryPerRow)->Unit(benchmark::kMillisecond)->Iterations(1);
