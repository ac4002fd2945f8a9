// Export of 10^5 rows to CSV over a data set, as a ratio to the same CSV
// written straight from a bare sqlite3 loop.
#include "BenchFixture.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/grid/ExportTable.h>
#include <kit/grid/TableSource.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Fills a sample table in a temporary directory, then times a hand-written CSV writer over sqlite3
// and the kit's exporter over a DataSet, both reading the same statement. The first call of
// exportEnv() builds the database and measures the bare writer; the benchmarks here share that one
// environment. DataSetTable lets the exporter pull cells out of the data set by row and column.
// Each ratio is the mean time of a pass divided by the best bare CSV time.
constexpr int kExportRows = 100000;
const char* kExportSql = "select ID, Name, Amount, Happened, Qty, Note from ExportSample order by ID;";

// The data set seen as a table, the way the grid gives its selection.
class DataSetTable : public kit::TableSource {
public:
    explicit DataSetTable(kit::DataSet& ds)
        : m_ds(ds)
    { }
    int columnCount() const override { return m_ds.fieldCount(); }
    QString title(int c) const override { return m_ds.field(c)->displayLabel(); }
    kit::FieldType type(int c) const override { return m_ds.field(c)->dataType(); }
    int rowCount() const override { return m_ds.recordCount(); }
    QVariant value(int r, int c) const override { return m_ds.valueAt(r, c); }
    QString text(int r, int c) const override { return m_ds.displayTextAt(r, c); }

private:
    // Borrowed, not owned: the data set has to outlive the table, so the benchmarks declare it
    // first. Nothing is cached here; counts and cells follow the data set's current state.
    kit::DataSet& m_ds;
};

// Returns the text as it stands unless it holds a comma, a quote, CR or LF. Then it is wrapped in
// quotes and each inner quote is doubled, so a"b becomes "a""b". A null pointer, which SQLite
// gives for NULL, becomes an empty field.
std::string csvQuoted(const char* s)
{
    std::string v = s ? s : "";
    if (v.find_first_of(",\"\r\n") == std::string::npos)
        return v;
    std::string out = "\"";
    for (char c : v) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

// The same file from the engine directly: two decimals for the amount,
// dd.MM.yyyy for the ISO date, RFC 4180 quoting, CRLF.
void bareCsv(sqlite3* h, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    std::fputs("\xEF\xBB\xBFID,Name,Amount,Happened,Qty,Note\r\n", f);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, kExportSql, -1, &st, nullptr);
    char num[64];
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::fprintf(f, "%lld,", sqlite3_column_int64(st, 0));
        std::fputs(csvQuoted(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).c_str(), f);
        std::snprintf(num, sizeof num, ",%.2f,", sqlite3_column_double(st, 2));
        std::fputs(num, f);
        const char* d = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        // Picks the parts by position: 2024-03-15 gives 15 from offset 8, 03 from offset 5 and
        // 2024 from the start, so 15.03.2024. Characters after the tenth are ignored, and a NULL
        // or shorter text leaves the field empty.
        if (d && std::strlen(d) >= 10)
            std::fprintf(f, "%.2s.%.2s.%.4s", d + 8, d + 5, d);
        std::fprintf(f, ",%lld,", sqlite3_column_int64(st, 4));
        std::fputs(csvQuoted(reinterpret_cast<const char*>(sqlite3_column_text(st, 5))).c_str(), f);
        std::fputs("\r\n", f);
    }
    sqlite3_finalize(st);
    std::fclose(f);
}

template<class F>
double bestOf(F f, int repeats = 3)
{
    double best = 1e100;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

struct ExportEnv {
    // Declared first so that it is destroyed last: the connection closes before the directory and
    // its files are removed.
    QTemporaryDir dir;
    kit::Connection conn;
    QByteArray barePath;
    QString kitPath;
    double bare = 0;

    ExportEnv()
    {
        conn.setDatabaseName(dir.filePath("export.db"));
        conn.openOrCreate();
        bench::fillSample(conn, QStringLiteral("ExportSample"), kExportRows);
        sqlite3* h = conn.handle();
        barePath = dir.filePath("bare.csv").toLocal8Bit();
        kitPath = dir.filePath("kit.csv");
        bareCsv(h, barePath.constData()); // warm the page cache
        bare = bestOf([this] { bareCsv(conn.handle(), barePath.constData()); });
    }
};

ExportEnv& exportEnv()
{
    static ExportEnv e;
    return e;
}

void BM_CsvBareSqlite(benchmark::State& state)
{
    ExportEnv& e = exportEnv();
    for (auto _ : state)
        bareCsv(e.conn.handle(), e.barePath.constData());
    state.counters["rows"] = kExportRows;
}
BENCHMARK(BM_CsvBareSqlite)->Unit(benchmark::kMillisecond);

// Opening the data set and exporting it: what the user waits for.
void BM_ExportCsvOverDataSet(benchmark::State& state)
{
    ExportEnv& e = exportEnv();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        kit::DataSet ds;
        ds.setConnection(&e.conn);
        ds.setCommandText(QString::fromLatin1(kExportSql));
        ds.open();
        DataSetTable table(ds);
        kit::exportTable(table, e.kitPath, kit::ExportFormat::Csv);
        // The clock is read before table and ds leave their scope, so freeing the rows is not
        // counted.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // A total of 1.5 s over 5 passes is 0.3 s each; against a bare 0.1 s the ratio is 3.
    state.counters["ratio"] = total / double(state.iterations()) / e.bare;
    state.counters["bare_ms"] = e.bare * 1000;
}
BENCHMARK(BM_ExportCsvOverDataSet)->Unit(benchmark::kMillisecond);

// The export alone, over a data set already open.
void BM_ExportCsvOnly(benchmark::State& state)
{
    ExportEnv& e = exportEnv();
    kit::DataSet ds;
    ds.setConnection(&e.conn);
    ds.setCommandText(QString::fromLatin1(kExportSql));
    ds.open();
    DataSetTable table(ds);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        kit::exportTable(table, e.kitPath, kit::ExportFormat::Csv);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ratio"] = total / double(state.iterations()) / e.bare;
}
BENCHMARK(BM_ExportCsvOnly)->Unit(benchmark::kMillisecond);

// Workbook of the same rows, for scale.
void BM_ExportXlsOnly(benchmark::State& state)
{
    ExportEnv& e = exportEnv();
    kit::DataSet ds;
    ds.setConnection(&e.conn);
    ds.setCommandText(QString::fromLatin1(kExportSql));
    ds.open();
    DataSetTable table(ds);
    const QString path = e.dir.filePath("kit.xls");
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        kit::exportTable(table, path, kit::ExportFormat::Xls);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The divisor is still the bare CSV time, so this compares a workbook with a CSV file.
    state.counters["ratio"] = total / double(state.iterations()) / e.bare;
}
BENCHMARK(BM_ExportXlsOnly)->Unit(benchmark::kMillisecond);

} // namespace
