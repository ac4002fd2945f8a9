// Importing 10^5 works from an xlsx workbook (read, matched, interpreted and
// stored through the list's data set in one transaction), as a ratio to
// reading the same file with liborcus alone and inserting each row with one
// prepared statement in one transaction (limit 3).
#include "BenchFixture.h"

#include <import/ColumnMatch.h>
#include <import/ImportRows.h>
#include <import/SheetReader.h>
#include <kit/data/Connection.h>

#include <benchmark/benchmark.h>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QFile>
#include <string>
#include <vector>

namespace {

namespace ss = orcus::spreadsheet;

// Writes one workbook and imports it in two ways: through orcus callbacks bound straight to an
// insert, and through the program's own reading, matching and storing steps. On the bare side
// BareBook hands the reader its string table, address resolver and sheet. Cells arrive one at a
// time, BareSheet binds them, and a change of row sends the finished row to the database;
// finalize() sends the last one. Each import gets a fresh copy of the database, and the stored
// rows are counted after it.
constexpr int kWorks = 100000;

// Name, unit, quantity, price, sum, begin date (a date cell) of row i.
QString worksWorkbook()
{
    // Kept for the life of the process, so later calls return the same file without writing the
    // rows again.
    static QString path;
    if (!path.isEmpty())
        return path;
    path = bench::scratchPath(QStringLiteral("works.xlsx"));
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Works");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy");
    const char* header[] = {"Наименование", "Ед. изм.", "Кол-во", "Цена", "Сумма", "Начало"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
    const char* units[] = {"м2", "м3", "шт", "п.м."};
    for (int i = 1; i <= kWorks; ++i) {
        const std::string name = "Работа " + std::to_string(i);
        worksheet_write_string(ws, lxw_row_t(i), 0, name.c_str(), nullptr);
        worksheet_write_string(ws, lxw_row_t(i), 1, units[i % 4], nullptr);
        // Row 1 gets quantity 2 at 100.5, a sum of 201, and the date 2024-02-02. Days run from 1
        // to 28, so they exist in every month.
        const double qty = 1 + i % 97, price = 100 + (i % 1000) * 0.5;
        worksheet_write_number(ws, lxw_row_t(i), 2, qty, nullptr);
        worksheet_write_number(ws, lxw_row_t(i), 3, price, nullptr);
        worksheet_write_number(ws, lxw_row_t(i), 4, qty * price, nullptr);
        lxw_datetime d = {2024, 1 + i % 12, 1 + i % 28, 0, 0, 0};
        worksheet_write_datetime(ws, lxw_row_t(i), 5, &d, date);
    }
    workbook_close(wb);
    return path;
}

// An empty database of the program's schema with one object, copied
// afresh for every run of either side.
QString freshDatabase()
{
    const QString source = bench::database(QStringLiteral("import-empty.db"), [](bench::DatabaseBuilder& b) {
        b.root(QStringLiteral("Дом"), 0);
    });
    const QString target = bench::scratchPath(QStringLiteral("import-target.db"));
    // QFile::copy() does not overwrite, so without the removal the next run would find the rows of
    // the one before.
    QFile::remove(target);
    QFile::copy(source, target);
    return target;
}

// The library alone: every cell straight into a prepared insert, a row at a
// time, strings from the shared table.
class BareSheet : public ss::iface::import_sheet {
public:
    BareSheet(sqlite3* h, const std::vector<std::string>& strings)
        : m_strings(strings)
    {
        // The parameters stand in the order of the sheet's columns, so column c binds to parameter
        // c + 1.
        sqlite3_prepare_v2(
            h,
            "insert into Works (IObject, Name_Work, UnitWhat, Units, UnitPrice, Summa, BeginDate, "
            "ICurrency) values (1, ?, ?, ?, ?, ?, ?, 2);",
            -1, &m_insert, nullptr);
    }
    ~BareSheet() override { sqlite3_finalize(m_insert); }
    // Inserts the row collected so far, except row 0, the header. Bindings survive
    // sqlite3_reset(), so they are cleared separately; otherwise a cell missing from the next row
    // would take this row's value.
    void flush()
    {
        if (m_row > 0) {
            sqlite3_step(m_insert);
            sqlite3_reset(m_insert);
        }
        sqlite3_clear_bindings(m_insert);
    }
    // Relies on cells coming row by row: going back to an earlier row would insert it a second
    // time, with only its later cells.
    void at(ss::row_t row)
    {
        if (row != m_row) {
            flush();
            m_row = row;
        }
    }
    void set_auto(ss::row_t, ss::col_t, std::string_view) override { }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t s) override
    {
        at(row);
        // SQLITE_STATIC leaves the text where it is, so the string table must not change between
        // this bind and the step in flush().
        if (row > 0 && col < 2)
            sqlite3_bind_text(m_insert, col + 1, m_strings[s].data(), int(m_strings[s].size()),
                              SQLITE_STATIC);
    }
    void set_value(ss::row_t row, ss::col_t col, double v) override
    {
        at(row);
        if (row == 0)
            return;
        if (col >= 2 && col <= 4)
            sqlite3_bind_double(m_insert, col + 1, v);
        else if (col == 5) {
            char day[16];
            // A date cell arrives as a serial day number: 45306 less 25569 is 19737 days, which is
            // 2024-01-15. The conversion to long drops any time of day.
            const long n = long(v) - 25569; // days from 1970-01-01
            const time_t t = time_t(n) * 86400;
            std::strftime(day, sizeof day, "%Y-%m-%d", std::gmtime(&t));
            // Copied by SQLite, because day is gone by the time the row is stepped.
            sqlite3_bind_text(m_insert, 6, day, -1, SQLITE_TRANSIENT);
        }
    }
    void set_bool(ss::row_t, ss::col_t, bool) override { }
    void set_date_time(ss::row_t, ss::col_t, int, int, int, int, int, double) override { }
    void set_format(ss::row_t, ss::col_t, size_t) override { }
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override { }
    void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override { }
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

private:
    const std::vector<std::string>& m_strings;
    sqlite3_stmt* m_insert = nullptr;
    ss::row_t m_row = 0;
};

class BareStrings : public ss::iface::import_shared_strings {
public:
    std::vector<std::string> strings;
    // The position returned is the id by which set_string() later finds the text, so a repeated
    // string takes its own slot and nothing is merged.
    size_t append(std::string_view s) override
    {
        strings.emplace_back(s);
        return strings.size() - 1;
    }
    size_t add(std::string_view s) override { return append(s); }
    void set_segment_font(size_t) override { }
    void set_segment_bold(bool) override { }
    void set_segment_italic(bool) override { }
    void set_segment_font_name(std::string_view) override { }
    void set_segment_font_size(double) override { }
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                                ss::color_elem_t) override
    { }
    void append_segment(std::string_view s) override { m_segment += s; }
    size_t commit_segments() override
    {
        // The runs of a formatted string end up as one entry. The clear() is needed because a
        // moved-from string has no specified content.
        strings.push_back(std::move(m_segment));
        m_segment.clear();
        return strings.size() - 1;
    }

private:
    std::string m_segment;
};

class BareAddresses : public ss::iface::import_reference_resolver {
public:
    // "B12": the reader checks each cell's place against its row.
    ss::src_address_t resolve_address(std::string_view a) override
    {
        // Letters count in base 26 from A = 1, and both results drop by one to start at 0: B12
        // gives row 11, column 1, and AA1 gives row 0, column 26.
        ss::col_t col = 0;
        ss::row_t row = 0;
        size_t i = 0;
        for (; i < a.size() && a[i] >= 'A' && a[i] <= 'Z'; ++i)
            col = col * 26 + (a[i] - 'A' + 1);
        for (; i < a.size() && a[i] >= '0' && a[i] <= '9'; ++i)
            row = row * 10 + (a[i] - '0');
        return {0, row - 1, col - 1};
    }
    ss::src_range_t resolve_range(std::string_view r) override
    {
        // Without a colon the first substr() takes the whole text, and the range is that single
        // cell.
        const size_t colon = r.find(':');
        const ss::src_address_t first = resolve_address(r.substr(0, colon));
        return {first, colon == std::string_view::npos ? first : resolve_address(r.substr(colon + 1))};
    }
};

class BareBook : public ss::iface::import_factory {
public:
    explicit BareBook(sqlite3* h)
        : m_h(h)
    { }
    ss::iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &m_addresses;
    }
    ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view) override
    {
        m_sheet = std::make_unique<BareSheet>(m_h, m_strings.strings);
        return m_sheet.get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view) override { return m_sheet.get(); }
    ss::iface::import_sheet* get_sheet(ss::sheet_t) override { return m_sheet.get(); }
    void finalize() override
    {
        // No further row comes to push out the last one, so it is inserted here.
        if (m_sheet)
            m_sheet->flush();
    }

private:
    sqlite3* m_h;
    BareStrings m_strings;
    BareAddresses m_addresses;
    // Declared after the strings it refers to, so it is destroyed before them.
    std::unique_ptr<BareSheet> m_sheet;
};

void bareImport(const QString& file, const QString& database)
{
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(database).constData(), &h);
    sqlite3_exec(h, "begin immediate;", nullptr, nullptr, nullptr);
    {
        // The braces end the reader and the book before the commit. The book's sheet finalizes its
        // statement then, and sqlite3_close() refuses a connection that still has one open.
        BareBook book(h);
        orcus::orcus_xlsx reader(&book);
        reader.read_file(QFile::encodeName(file).toStdString());
    }
    sqlite3_exec(h, "commit;", nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

// Returns the number of rows reported as added. The connection lives inside the call, so opening
// and closing it are part of the measured time, as they are in bareImport().
qint64 importWithTheProgram(const QString& file, const QString& database)
{
    kit::Connection c;
    c.setDatabaseName(database);
    c.open();
    const Workbook book = ReadWorkbook(file);
    const Sheet& sheet = book.sheets.front();
    const int header = FindHeaderRow(sheet, ImportList::Works);
    const QStringList fields = MatchColumns(sheet, header, ImportList::Works);
    ImportOptions options;
    options.list = ImportList::Works;
    // The same object that the bare insert names in IObject.
    options.objectId = 1;
    const ImportResult r = StoreRows(&c, PrepareRows(sheet, header, fields, ImportList::Works), options);
    return r.added;
}

qint64 storedWorks(const QString& database)
{
    kit::Connection c;
    c.setDatabaseName(database);
    c.open();
    return c.scalar(QStringLiteral("select count(*) from Works;")).toLongLong();
}

void BM_ImportWorksXlsx(benchmark::State& state)
{
    const QString file = worksWorkbook();
    double bare = 1e100, ours = 1e100;
    for (int i = 0; i < 2; ++i) {
        // A second import into the same database would leave 200000 rows and fail the check below.
        const QString db = freshDatabase();
        bare = std::min(bare, bench::bestSeconds([&] { bareImport(file, db); }, 1));
        if (storedWorks(db) != kWorks)
            state.SkipWithError("the bare import stored another number of rows");
    }
    for (auto _ : state) {
        const QString db = freshDatabase();
        const auto t0 = std::chrono::steady_clock::now();
        const qint64 added = importWithTheProgram(file, db);
        // Copying the database and counting its rows lie outside this clock: they add to the time
        // the benchmark library reports, but not to import_s or the ratio.
        ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (added != kWorks || storedWorks(db) != kWorks)
            state.SkipWithError("the import stored another number of rows");
    }
    state.counters["ratio"] = ours / bare;
    state.counters["bare_s"] = bare;
    state.counters["import_s"] = ours;
}
BENCHMARK(BM_ImportWorksXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
