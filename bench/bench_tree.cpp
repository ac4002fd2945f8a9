// Loading the object tree from ObjectTree: 10^3 and 10^4 nodes in four levels.
// The load must grow about linearly; the counter ratio_10k_1k is the time of
// 10^4 nodes over the time of 10^3 (linear: 10, quadratic: 100).
#include "BenchFixture.h"

#include <database/DatabaseCreator.h>
#include <framework/msDBTreeView.h>
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>

#include <QApplication>
#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace {

const char* kTreeSql = "select ID, ID as ID_Object, OwnerID, Type, State, Title, Path from ObjectTree;";

// A root, 10 folders under it, 100 folders under those, the rest records
// under the 100; titles scrambled so that sorting has work to do.
QString treeDatabase(int nodes)
{
    return bench::database(QStringLiteral("tree%1.db").arg(nodes), [nodes](bench::DatabaseBuilder& b) {
        b.tree(nodes, {10, 100});
    });
}

// One database with its open data set; the load runs through the control
// when widgets can be made, else through its model (what the control loads).
struct Env {
    kit::Connection conn;
    kit::DataSet ds;
    TmsDBTreeModel model;
    std::unique_ptr<TmsDBTreeView> view;
    TIconIndexes icons;

    explicit Env(int nodes)
    {
        conn.setDatabaseName(treeDatabase(nodes));
        conn.open();
        ds.setConnection(&conn);
        ds.setCommandText(kTreeSql);
        ds.open();
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            view = std::make_unique<TmsDBTreeView>();
            view->SetDataSet(&ds);
        }
    }
    void load()
    {
        if (view) {
            view->Reopen();
            benchmark::DoNotOptimize(view->NodeCount());
        } else {
            benchmark::DoNotOptimize(model.Load(ds, icons).size());
        }
    }
};

Env& env(int nodes)
{
    static QMap<int, Env*> envs;
    if (!envs.contains(nodes))
        envs[nodes] = new Env(nodes); // lives for the run
    return *envs[nodes];
}

void BM_TreeLoad(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    Env& e = env(nodes);
    for (auto _ : state)
        e.load();
    state.counters["nodes"] = nodes;
    state.counters["widget"] = e.view ? 1 : 0;
    if (nodes == 10000) {
        Env& small = env(1000);
        const double t1k = bench::bestSeconds([&] { small.load(); }, 7);
        const double t10k = bench::bestSeconds([&] { e.load(); }, 7);
        state.counters["ratio_10k_1k"] = t10k / t1k;
        state.counters["ms_1k"] = t1k * 1000;
        state.counters["ms_10k"] = t10k * 1000;
    }
}

} // namespace

BENCHMARK(BM_TreeLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
