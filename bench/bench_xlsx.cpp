// Export of 10^5 rows to an Excel 2007+ workbook, as a ratio to the same rows
// written as CSV straight from a bare sqlite3 loop (limit 3).
#include "BenchFixture.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/grid/ExportTable.h>
#include <kit/grid/ExportXlsx.h>
#include <kit/grid/TableSource.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kRows = 100000;
// Both sides run this statement. bareCsv reads its columns by position and writes its own header,
// so a change to the list or its order must be repeated there.
const char* kSql = "select ID, Name, Amount, Happened, Qty, Note from XlsxSample order by ID;";

// Shows an open data set to the exporter as a table. Each call is passed straight on and nothing
// is copied, so the cost of reading values through the data set is part of the measured export.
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
    // A reference, so the data set must outlive the table; both benchmarks declare it first.
    kit::DataSet& m_ds;
};

// Writes one field and no separator. A null writes nothing, which leaves the field empty between
// its commas.
void putCsvField(FILE* f, const char* s)
{
    if (!s)
        return;
    // Quotes are needed only when the text holds a comma, a quote or a line break; other text goes
    // out in a single call.
    if (!std::strpbrk(s, ",\"\r\n")) {
        std::fputs(s, f);
        return;
    }
    std::fputc('"', f);
    for (; *s; ++s) {
        // A quote inside a quoted field is doubled: a"b is written as "a""b".
        if (*s == '"')
            std::fputc('"', f);
        std::fputc(*s, f);
    }
    std::fputc('"', f);
}

// The bare engine writing the same rows as CSV.
void bareCsv(sqlite3* h, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    std::fputs("\xEF\xBB\xBFID,Name,Amount,Happened,Qty,Note\r\n", f);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, kSql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::fprintf(f, "%lld,", sqlite3_column_int64(st, 0));
        putCsvField(f, reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        std::fprintf(f, ",%.2f,", sqlite3_column_double(st, 2));
        const char* d = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        // Rearranges the text by position: 2024-03-05 gives 05 from offset 8, 03 from offset 5 and
        // 2024 from the start, written as 05.03.2024. A null or shorter text leaves the field
        // empty.
        if (d && std::strlen(d) >= 10)
            std::fprintf(f, "%.2s.%.2s.%.4s", d + 8, d + 5, d);
        std::fprintf(f, ",%lld,", sqlite3_column_int64(st, 4));
        putCsvField(f, reinterpret_cast<const char*>(sqlite3_column_text(st, 5)));
        std::fputs("\r\n", f);
    }
    sqlite3_finalize(st);
    std::fclose(f);
}

// Returns the fastest of the runs in seconds, which drops passes slowed by other work on the
// machine. With repeats at zero the starting 1e100 would come back.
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

// The directory is declared before the connection, so on destruction the connection goes first and
// the database file is removed after it.
struct XlsxEnv {
    QTemporaryDir dir;
    kit::Connection conn;
    QByteArray barePath;
    double bare = 0;

    XlsxEnv()
    {
        conn.setDatabaseName(dir.filePath("xlsx.db"));
        conn.openOrCreate();
        bench::fillSample(conn, QStringLiteral("XlsxSample"), kRows);
        sqlite3* h = conn.handle();
        barePath = dir.filePath("bare.csv").toLocal8Bit();
        bareCsv(h, barePath.constData()); // warm the page cache
        // Measured after the first, uncounted run, and kept as the divisor for both benchmarks.
        bare = bestOf([this] { bareCsv(conn.handle(), barePath.constData()); });
    }
};

XlsxEnv& xlsxEnv()
{
    // Filled on first use and shared by both benchmarks, so the rows and the bare time are made
    // once and outside either timed loop.
    static XlsxEnv e;
    return e;
}

// The workbook of a data set already open, as the export command writes it.
void BM_ExportXlsxOnly(benchmark::State& state)
{
    XlsxEnv& e = xlsxEnv();
    kit::DataSet ds;
    ds.setConnection(&e.conn);
    ds.setCommandText(QString::fromLatin1(kSql));
    // Opened before the loop, so this benchmark counts only the writing of the workbook.
    ds.open();
    DataSetTable table(ds);
    const QString path = e.dir.filePath("kit.xlsx");
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        kit::exportXlsxFile(table, path, kit::ExportOptions());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The mean export over the best bare run: 4 passes taking 1.2 s in total against a bare 0.1 s
    // give 3.
    state.counters["ratio"] = total / double(state.iterations()) / e.bare; // limit 3
    state.counters["bare_ms"] = e.bare * 1000;
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ExportXlsxOnly)->Unit(benchmark::kMillisecond);

// Opening the data set and writing the workbook: what the user waits for.
void BM_ExportXlsxOverDataSet(benchmark::State& state)
{
    XlsxEnv& e = xlsxEnv();
    const QString path = e.dir.filePath("kit2.xlsx");
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Built inside the loop so that creating and opening it are timed. The clock is read
        // before the scope ends, which leaves the destructor out of the total.
        kit::DataSet ds;
        ds.setConnection(&e.conn);
        ds.setCommandText(QString::fromLatin1(kSql));
        ds.open();
        DataSetTable table(ds);
        kit::exportXlsxFile(table, path, kit::ExportOptions());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ratio_with_open"] = total / double(state.iterations()) / e.bare;
}
BENCHMARK(BM_ExportXlsxOverDataSet)->Unit(benchmark::kMillisecond);

} // namespace
