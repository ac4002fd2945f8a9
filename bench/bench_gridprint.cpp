// Laying out the grid print-out of 10^4 rows (titles fitted to their
// columns, rows split across pages), as a ratio to reading the same rows
// from the database into a data set (and, for scale, to a bare sqlite3 loop
// over the same statement).
#include "BenchFixture.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/grid/GridPrinter.h>
#include <kit/grid/TableSource.h>

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kRows = 10000;
// The summary grid's shape: long titles over narrow columns among wide ones.
const char* kSql = "select Name_Work as Name, UnitWhat as What, Units as Amount, UnitPrice as Cost,"
                   " Summa, Comments from WorkView;";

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

// The data set as the grid gives it to the printer.
class DataSetTable : public kit::TableSource {
public:
    explicit DataSetTable(kit::DataSet& ds)
        : m_ds(ds)
    { }
    int columnCount() const override { return m_ds.fieldCount(); }
    QString title(int c) const override { return kTitles[c]; }
    kit::FieldType type(int c) const override { return m_ds.field(c)->dataType(); }
    int width(int c) const override { return kWidths[c]; }
    int rowCount() const override { return m_ds.recordCount(); }
    QVariant value(int r, int c) const override { return m_ds.valueAt(r, c); }
    QString text(int r, int c) const override { return m_ds.displayTextAt(r, c); }

private:
    inline static const QString kTitles[] = {
        QStringLiteral("Наименование работы"), QStringLiteral("Единица измерения"),
        QStringLiteral("Количество"),          QStringLiteral("Расценка"),
        QStringLiteral("Стоимость"),           QStringLiteral("Примечания")};
    static constexpr int kWidths[] = {300, 40, 45, 45, 50, 300};
    kit::DataSet& m_ds;
};

struct Env {
    kit::Connection conn;
    kit::DataSet ds;
    DataSetTable table {ds};
    kit::GridPrinter printer;
    double read = 0;
    double bare = 0;
    Env()
    {
        conn.setDatabaseName(bench::worksDatabase(kRows));
        conn.open();
        ds.setConnection(&conn);
        ds.setCommandText(QString::fromLatin1(kSql));
        bareLoop(conn.handle()); // warm the page cache
        bare = bench::bestSeconds([this] { bareLoop(conn.handle()); });
        read = bench::bestSeconds([this] {
            ds.close();
            ds.open();
        });
        printer.setTable(&table);
        QFont f;
        f.setPointSize(9);
        printer.setFont(f);
    }
};

Env& env()
{
    static Env e;
    return e;
}

void BM_GridPrintLayout(benchmark::State& state)
{
    // Fonts need a GUI application object.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("grid print layout needs a QGuiApplication in bench/main.cpp");
        return;
    }
    Env& e = env();
    double total = 0;
    long runs = 0;
    int pages = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        pages = int(e.printer.layout(QSizeF(210, 297)).size());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
    }
    const double perRun = total / double(runs);
    state.counters["rows"] = e.ds.recordCount();
    state.counters["pages"] = pages;
    state.counters["ratio"] = perRun / e.read;
    state.counters["ratio_bare"] = perRun / e.bare;
    state.counters["read_ms"] = e.read * 1000;
}
BENCHMARK(BM_GridPrintLayout)->Unit(benchmark::kMillisecond);

} // namespace
