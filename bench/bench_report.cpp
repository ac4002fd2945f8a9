// Laying out a report of 10^4 detail lines, as a ratio to reading the same
// rows from the database into a data set (and, for scale, to a bare sqlite3
// loop over the same statement).
#include "BenchFixture.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/report/Report.h>
#include <kit/report/ReportFont.h>

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kLines = 10000;
// The works lines as the summary view gives them: amounts in their currency's column.
const char* kSql =
    "select Name_Work as Name, UnitWhat as What, Units as Amount, UnitPrice as Cost,"
    " iif(ID_Currency = 2, Summa, null) as SummaDoll, iif(ID_Currency = 3, Summa, null) as SummaEuro,"
    " iif(ID_Currency = 4, Summa, null) as SummaUE from WorkView;";

void bareLoop(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, kSql, -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    long long sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < n; ++i)
            sink += sqlite3_column_type(st, i) == SQLITE_TEXT ? sqlite3_column_bytes(st, i)
                                                              : (long long)sqlite3_column_double(st, i);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sink);
}

// The shape of the works section: a header, one band per row with the seven
// fields of a works line, a footer with its totals.
void buildReport(kit::Report& r, kit::DataSet* ds)
{
    using kit::reportFont;
    kit::ReportBand* head = r.addBand(kit::BandKind::GroupHeader, "QRBand1", 12.3);
    head->addHLine("QRShape1", 0);
    head->addHLine("QRShape2", 10.2);
    head->addLabel("labWork", "Наименование работы", 3.4, 3.4, reportFont(8, true));
    kit::ReportBand* line = r.addBand(kit::BandKind::SubDetail, "QRSubDetail1", 3.4);
    line->setDataSet(ds);
    line->addField("Name", 3.4, 0.5, 84.9, reportFont(6));
    line->addField("What", 91.4, 0.5, 15.5, reportFont(6));
    const std::pair<const char*, double> numbers[] = {
        {"Amount", 110.1}, {"Cost", 125.3}, {"SummaDoll", 154.1}, {"SummaEuro", 166.0}, {"SummaUE", 177.8}};
    for (const auto& [name, left] : numbers) {
        kit::ReportFieldText* f = line->addField(name, left, 0.5, 10.4, reportFont(6), Qt::AlignRight);
        f->setDecimals(2);
        f->setClip(false);
    }
    kit::ReportBand* foot = r.addBand(kit::BandKind::GroupFooter, "QRBand3", 3.4);
    foot->setColor(QColor(192, 220, 192));
    foot->addLabel("labTotalWork", "Всего", 128.7, 0.5, reportFont(6, true));
    r.addSection("Works", head, line, foot);
}

struct Env {
    kit::Connection conn;
    kit::DataSet ds;
    kit::Report report;
    double read = 0;
    double bare = 0;
    Env()
    {
        conn.setDatabaseName(bench::worksDatabase(kLines));
        conn.open();
        ds.setConnection(&conn);
        ds.setCommandText(QString::fromLatin1(kSql));
        bareLoop(conn.handle()); // warm the page cache
        bare = bench::bestSeconds([this] { bareLoop(conn.handle()); });
        read = bench::bestSeconds([this] {
            ds.close();
            ds.open();
        });
        buildReport(report, &ds);
    }
};

Env& env()
{
    static Env e;
    return e;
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
        e.report.prepare();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
        pages = e.report.pageCount();
    }
    const double perRun = total / double(runs);
    state.counters["lines"] = e.ds.recordCount();
    state.counters["pages"] = pages;
    state.counters["ratio"] = perRun / e.read; // target: at most 5
    state.counters["ratio_bare"] = perRun / e.bare;
    state.counters["read_ms"] = e.read * 1000;
}
BENCHMARK(BM_ReportLayout)->Unit(benchmark::kMillisecond);

} // namespace
