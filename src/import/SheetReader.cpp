/*
 * Reads a spreadsheet file into a Workbook of sheets made of typed cells, picking the reader by
 * the file name's suffix. For xlsx and ods, orcus drives the work: it asks BookTarget for sheets,
 * and each SheetTarget writes the cells it is handed into the Workbook. A second pass over the
 * zipped XML then adds cells the filters leave out, so it has to run after the sheets exist. xls
 * cells are pulled one by one from freexl, while csv text is decoded, its delimiter detected and
 * its fields stored as text. Except for xls, cells go in through cellAt, which grows rows on
 * demand, so rows may differ in length.
 */
#include "import/SheetReader.h"

#include "shared/Translation.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <freexl.h>
#include <orcus/csv_parser.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/sax_parser.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace ss = orcus::spreadsheet;

// The width of the longest row, because rows are only as long as their last written cell. Rows of
// 3, 5 and 0 cells give 5, and a sheet without rows gives 0.
int Sheet::columnCount() const
{
    size_t n = 0;
    for (const auto& r : rows)
        n = std::max(n, r.size());
    return int(n);
}

namespace {

// Passes the length on, since a string_view need not end in a null character.
QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Returns the cell at a place counted from 0, making it first if needed; neither index may be
// negative. On an empty sheet, row 4 and column 2 make five rows, of which only the last has
// cells, three of them. Growing may move the storage, so use the reference before the next call
// that can grow the sheet.
SheetCell& cellAt(Sheet& sheet, int row, int col)
{
    if (row >= int(sheet.rows.size()))
        sheet.rows.resize(size_t(row) + 1);
    auto& r = sheet.rows[size_t(row)];
    if (col >= int(r.size()))
        r.resize(size_t(col) + 1);
    return r[size_t(col)];
}

// --- xlsx and ods: cells as the library hands them over ---------------------------

class StringTable : public ss::iface::import_shared_strings {
public:
    // The position of a string here is the id that SheetTarget::set_string looks up, so entries
    // must not be removed or reordered.
    std::vector<QString> strings;

    // Adds an entry even for a text already present: cells refer to shared strings by position,
    // and merging duplicates would shift the ids after them.
    size_t append(std::string_view s) override
    {
        strings.push_back(fromUtf8(s));
        return strings.size() - 1;
    }
    // Returns the id of an equal string added earlier through this method. Strings that came by
    // append alone are not in the index, so adding one of them makes a second entry.
    size_t add(std::string_view s) override
    {
        auto it = m_index.find(std::string(s));
        if (it != m_index.end())
            return it->second;
        const size_t i = append(s);
        m_index.emplace(std::string(s), i);
        return i;
    }
    void set_segment_font(size_t) override { }
    void set_segment_bold(bool) override { }
    void set_segment_italic(bool) override { }
    void set_segment_font_name(std::string_view) override { }
    void set_segment_font_size(double) override { }
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                                ss::color_elem_t) override
    { }
    // Formatted text arrives in pieces; only their characters are joined, and the font calls above
    // are ignored.
    void append_segment(std::string_view s) override { m_segments.append(fromUtf8(s)); }
    // Stores the joined pieces as one string under the next id. An entry is made even if no piece
    // came, so the ids that follow keep their places.
    size_t commit_segments() override
    {
        strings.push_back(m_segments);
        m_segments.clear();
        return strings.size() - 1;
    }

private:
    std::unordered_map<std::string, size_t> m_index;
    QString m_segments;
};

// Declared ahead because the two types need each other: FormulaTarget refers to its sheet, and
// SheetTarget holds a FormulaTarget by value.
class SheetTarget;

// A formula cell keeps the result the file stored with it.
class FormulaTarget : public ss::iface::import_formula {
public:
    explicit FormulaTarget(SheetTarget& sheet)
        : m_sheet(sheet)
    { }
    // Starts a new formula cell from a blank one, so a result left from the previous formula
    // cannot carry over. The formula flag is set here because the result methods below change only
    // the kind and the value.
    void set_position(ss::row_t row, ss::col_t col) override
    {
        m_row = row;
        m_col = col;
        m_cell = SheetCell {};
        m_cell.formula = true;
    }
    void set_formula(ss::formula_grammar_t, std::string_view) override { }
    void set_shared_formula_index(size_t) override { }
    void set_result_string(std::string_view value) override
    {
        m_cell.kind = SheetCell::Kind::Text;
        m_cell.text = fromUtf8(value);
    }
    void set_result_value(double value) override
    {
        m_cell.kind = SheetCell::Kind::Number;
        m_cell.number = value;
    }
    // Truth values share the number field as 1 or 0; the kind alone tells them from real numbers.
    void set_result_bool(bool value) override
    {
        m_cell.kind = SheetCell::Kind::Bool;
        m_cell.number = value ? 1 : 0;
    }
    void set_result_empty() override { m_cell.kind = SheetCell::Kind::Empty; }
    // Defined after SheetTarget, whose full definition it needs.
    void commit() override;

private:
    SheetTarget& m_sheet;
    ss::row_t m_row = 0;
    ss::col_t m_col = 0;
    // Collects the result between set_position and commit; the sheet is not touched until commit.
    SheetCell m_cell;
};

// Writes what the library reports for one sheet straight into the Workbook's Sheet. It keeps
// references to that Sheet and to the string table, so both must stay where they are as long as
// the target is used.
class SheetTarget : public ss::iface::import_sheet {
public:
    SheetTarget(Sheet& sheet, const StringTable& strings)
        : m_sheet(sheet)
        , m_strings(strings)
        , m_formula(*this)
    { }
    Sheet& sheet() { return m_sheet; }

    // One object serves the whole sheet, so a formula must be committed before the position of the
    // next is set.
    ss::iface::import_formula* get_formula() override { return &m_formula; }
    // The value is kept as text as it stands; no number or date is looked for here.
    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override
    {
        SheetCell& c = cellAt(m_sheet, row, col);
        c.kind = SheetCell::Kind::Text;
        c.text = fromUtf8(s);
    }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override
    {
        SheetCell& c = cellAt(m_sheet, row, col);
        c.kind = SheetCell::Kind::Text;
        // The text is copied now, so the shared strings must be in the table before the cells that
        // use them. An id beyond the table gives an empty Text cell instead of a read past the
        // end.
        c.text = sindex < m_strings.strings.size() ? m_strings.strings[sindex] : QString();
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override
    {
        SheetCell& c = cellAt(m_sheet, row, col);
        c.kind = SheetCell::Kind::Number;
        c.number = value;
    }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override
    {
        SheetCell& c = cellAt(m_sheet, row, col);
        c.kind = SheetCell::Kind::Bool;
        c.number = value ? 1 : 0;
    }
    // Keeps the day and drops the time. Numbers that form no real day give an invalid QDate in a
    // cell still marked Date.
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int, int, double) override
    {
        SheetCell& c = cellAt(m_sheet, row, col);
        c.kind = SheetCell::Kind::Date;
        c.date = QDate(year, month, day);
    }
    void set_format(ss::row_t, ss::col_t, size_t) override { }
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override { }
    // Repeats a cell into the rows below it: row 3 with size 2 fills rows 4 and 5 of the same
    // column.
    void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t size) override
    {
        const SheetCell* src = m_sheet.cell(row, col);
        // A source cell that was never written leaves the rows below untouched.
        if (!src)
            return;
        // Copied by value because cellAt may grow the list of rows in the loop, which would leave
        // src pointing at freed storage.
        const SheetCell copy = *src;
        for (ss::row_t r = row + 1; r <= row + size; ++r)
            cellAt(m_sheet, r, col) = copy;
    }
    // Rows, then columns: the limits of the xlsx grid, reported for ods files as well. Nothing is
    // allocated for them, since cellAt makes only the rows that are used.
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

private:
    Sheet& m_sheet;
    const StringTable& m_strings;
    // Refers back to the SheetTarget that contains it, so a SheetTarget must not be copied or
    // moved.
    FormulaTarget m_formula;
};

void FormulaTarget::commit()
{
    // A string result arrives before the library hands over shared strings
    // in some files; the cached value is what the user saw.
    SheetCell& c = cellAt(m_sheet.sheet(), m_row, m_col);
    // Replaces the whole cell, flag included, so a value set at this place before the commit is
    // lost.
    c = m_cell;
}

// Cell addresses ("B12", "$B$12", "Sheet1!A1:C3") as the xlsx reader asks
// for the places of merged cells and formulas.
class AddressReader : public ss::iface::import_reference_resolver {
public:
    // Reads letters as a base 26 number with A as 1, then the digits, and takes 1 from both to
    // count from 0. "$B$12" gives column 1 and row 11; "AA1" gives 1 * 26 + 1 = 27, so column 26
    // and row 0.
    ss::src_address_t resolve_address(std::string_view address) override
    {
        // The sheet name is cut off at the last exclamation mark, so one inside the name goes with
        // it. The name is not looked up: the sheet in the result stays 0.
        const size_t bang = address.rfind('!');
        if (bang != std::string_view::npos)
            address.remove_prefix(bang + 1);
        ss::src_address_t a {0, 0, 0};
        size_t i = 0;
        auto skipDollar = [&] {
            if (i < address.size() && address[i] == '$')
                ++i;
        };
        skipDollar();
        ss::col_t col = 0;
        bool letters = false;
        for (; i < address.size() && std::isalpha(static_cast<unsigned char>(address[i])); ++i) {
            col = col * 26 + (std::toupper(static_cast<unsigned char>(address[i])) - 'A' + 1);
            letters = true;
        }
        skipDollar();
        ss::row_t row = 0;
        bool digits = false;
        for (; i < address.size() && std::isdigit(static_cast<unsigned char>(address[i])); ++i) {
            row = row * 10 + (address[i] - '0');
            digits = true;
        }
        // Both parts are required and nothing may follow them: "B", "12" and "B12x" all throw.
        // InlineStrings relies on this to leave out cells without a usable address.
        if (!letters || !digits || i != address.size())
            throw std::runtime_error("not a cell address: " + std::string(address));
        a.column = col - 1;
        a.row = row - 1;
        return a;
    }
    // Splits at the first colon; a lone address becomes a range that starts and ends in the same
    // cell. "Sheet1!A1:C3" gives row 0, column 0 to row 2, column 2, the first half losing its
    // sheet name in resolve_address.
    ss::src_range_t resolve_range(std::string_view range) override
    {
        const size_t colon = range.find(':');
        if (colon == std::string_view::npos) {
            const ss::src_address_t a = resolve_address(range);
            return {a, a};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

// What the readers tell of the whole book; the day numbers of dates are
// the cells' own concern here.
class BookSettings : public ss::iface::import_global_settings {
public:
    void set_origin_date(int, int, int) override { }
    void set_default_formula_grammar(ss::formula_grammar_t g) override { m_grammar = g; }
    ss::formula_grammar_t get_default_formula_grammar() const override { return m_grammar; }
    void set_character_set(orcus::character_set_t) override { }

private:
    // Kept only to be handed back when the library asks; it stays unknown until a reader sets it.
    ss::formula_grammar_t m_grammar = ss::formula_grammar_t::unknown;
};

// Styles are not imported; the ods reader asks for them all the same.
class NoStyles : public ss::iface::import_styles {
public:
    void set_font_count(size_t) override { }
    void set_font_bold(bool) override { }
    void set_font_italic(bool) override { }
    void set_font_name(std::string_view) override { }
    void set_font_size(double) override { }
    void set_font_underline(ss::underline_t) override { }
    void set_font_underline_width(ss::underline_width_t) override { }
    void set_font_underline_mode(ss::underline_mode_t) override { }
    void set_font_underline_type(ss::underline_type_t) override { }
    void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                                  ss::color_elem_t) override
    { }
    void set_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override { }
    void set_strikethrough_style(ss::strikethrough_style_t) override { }
    void set_strikethrough_type(ss::strikethrough_type_t) override { }
    void set_strikethrough_width(ss::strikethrough_width_t) override { }
    void set_strikethrough_text(ss::strikethrough_text_t) override { }
    // This and the other commits answer with id 0, so different styles cannot be told apart by id.
    // SheetTarget ignores the ids passed to its set_format.
    size_t commit_font() override { return 0; }
    void set_fill_count(size_t) override { }
    void set_fill_pattern_type(ss::fill_pattern_t) override { }
    void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {
    }
    void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {
    }
    size_t commit_fill() override { return 0; }
    void set_border_count(size_t) override { }
    void set_border_style(ss::border_direction_t, ss::border_style_t) override { }
    void set_border_color(ss::border_direction_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                          ss::color_elem_t) override
    { }
    void set_border_width(ss::border_direction_t, double, orcus::length_unit_t) override { }
    size_t commit_border() override { return 0; }
    void set_cell_hidden(bool) override { }
    void set_cell_locked(bool) override { }
    void set_cell_print_content(bool) override { }
    void set_cell_formula_hidden(bool) override { }
    size_t commit_cell_protection() override { return 0; }
    void set_number_format_count(size_t) override { }
    void set_number_format_identifier(size_t) override { }
    void set_number_format_code(std::string_view) override { }
    size_t commit_number_format() override { return 0; }
    void set_cell_xf_count(size_t) override { }
    void set_cell_style_xf_count(size_t) override { }
    void set_dxf_count(size_t) override { }
    void set_xf_font(size_t) override { }
    void set_xf_fill(size_t) override { }
    void set_xf_border(size_t) override { }
    void set_xf_protection(size_t) override { }
    void set_xf_number_format(size_t) override { }
    void set_xf_style_xf(size_t) override { }
    void set_xf_apply_alignment(bool) override { }
    void set_xf_horizontal_alignment(ss::hor_alignment_t) override { }
    void set_xf_vertical_alignment(ss::ver_alignment_t) override { }
    size_t commit_cell_xf() override { return 0; }
    size_t commit_cell_style_xf() override { return 0; }
    size_t commit_dxf() override { return 0; }
    void set_cell_style_count(size_t) override { }
    void set_cell_style_name(std::string_view) override { }
    void set_cell_style_xf(size_t) override { }
    void set_cell_style_builtin(size_t) override { }
    void set_cell_style_parent_name(std::string_view) override { }
    size_t commit_cell_style() override { return 0; }
};

// Named ranges and expressions are not imported.
class NoNames : public ss::iface::import_named_expression {
public:
    void set_base_position(const ss::src_address_t&) override { }
    void set_named_expression(std::string_view, std::string_view) override { }
    void set_named_range(std::string_view, std::string_view) override { }
    void commit() override { }
};

// The root object orcus talks to. It hands out plain pointers to its own members, so it must
// outlive the filter that reads into it. The sheets share one string table, since string ids count
// across the whole book.
class BookTarget : public ss::iface::import_factory {
public:
    ss::iface::import_global_settings* get_global_settings() override { return &m_settings; }
    ss::iface::import_named_expression* get_named_expression() override { return &m_names; }
    ss::iface::import_styles* get_styles() override { return &m_styles; }
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &m_addresses;
    }
    explicit BookTarget(Workbook& book)
        : m_book(book)
    { }
    ss::iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override
    {
        // The targets point into the list of sheets, which the reader
        // reserved room for, so earlier ones stay where they are.
        if (m_book.sheets.size() == m_book.sheets.capacity())
            throw std::runtime_error("too many sheets");
        m_book.sheets.push_back(Sheet {fromUtf8(name), {}});
        // Sheets and targets are added in step, so one index finds both; the two get_sheet methods
        // depend on that.
        m_targets.push_back(std::make_unique<SheetTarget>(m_book.sheets.back(), m_strings));
        return m_targets.back().get();
    }
    // The first sheet with exactly this name, case included, or null if there is none.
    ss::iface::import_sheet* get_sheet(std::string_view name) override
    {
        for (size_t i = 0; i < m_book.sheets.size(); ++i)
            if (m_book.sheets[i].name == fromUtf8(name))
                return m_targets[i].get();
        return nullptr;
    }
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one.
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && size_t(index) < m_targets.size() ? m_targets[size_t(index)].get() : nullptr;
    }
    // Nothing is left to do at the end, because cells are written as they arrive.
    void finalize() override { }

private:
    Workbook& m_book;
    StringTable m_strings;
    AddressReader m_addresses;
    BookSettings m_settings;
    NoNames m_names;
    NoStyles m_styles;
    // Held by pointer so that a growing list does not move the targets: the library keeps their
    // addresses, and each formula target refers to its own sheet target.
    std::vector<std::unique_ptr<SheetTarget>> m_targets;
};

// --- xlsx inline strings --------------------------------------------------------------
// The library's xlsx filter (0.17) drops the cells that hold their text
// inline (t="inlineStr", as writers in constant-memory mode write every
// text, our own export among them): those are read from the sheet's part
// with the library's zip and XML readers.

class InlineStrings {
public:
    explicit InlineStrings(Sheet& sheet)
        : m_sheet(sheet)
    { }
    void doctype(const orcus::sax::doctype_declaration&) { }
    void start_declaration(std::string_view) { }
    void end_declaration(std::string_view) { }
    void attribute(std::string_view, std::string_view) { }
    // An element's attributes arrive before its start_element call, so they wait here until that
    // call uses and clears them.
    void attribute(const orcus::sax::parser_attribute& a)
    {
        if (a.name == "r")
            m_ref = std::string(a.value);
        else if (a.name == "t")
            m_type = std::string(a.value);
    }
    void start_element(const orcus::sax::parser_element& e)
    {
        if (e.name == "c") {
            m_inline = m_type == "inlineStr";
            // Saved apart from m_ref, which is cleared below and filled again by elements inside
            // the cell. The end tag still needs the address.
            m_cellRef = m_ref;
            m_text.clear();
        } else if (e.name == "t" && m_inline)
            m_collecting = true;
        // Cleared after each element, used or not. Otherwise the "5" of a row marked r="5" would
        // pass to a cell without an address of its own.
        m_ref.clear();
        m_type.clear();
    }
    // The cell is written at its end tag rather than at the end of each text element, so formatted
    // text split into "ab" and "cd" is stored as "abcd".
    void end_element(const orcus::sax::parser_element& e)
    {
        if (e.name == "t")
            m_collecting = false;
        else if (e.name == "c" && m_inline) {
            m_inline = false;
            try {
                const ss::src_address_t a = m_addresses.resolve_address(m_cellRef);
                SheetCell& c = cellAt(m_sheet, a.row, a.column);
                c.kind = SheetCell::Kind::Text;
                c.text = QString::fromStdString(m_text);
            } catch (const std::runtime_error&) {
                // a cell without its place is left out
            }
        }
    }
    // The text of one element may come in several calls, so it is appended. Text outside a wanted
    // t element is ignored, such as the value of an ordinary cell.
    void characters(std::string_view v, bool)
    {
        if (m_collecting)
            m_text.append(v);
    }

private:
    Sheet& m_sheet;
    AddressReader m_addresses;
    std::string m_ref, m_type, m_cellRef, m_text;
    bool m_inline = false, m_collecting = false;
};

// Second pass for xlsx, run once the filter has filled the list of sheets. The part name comes
// from the sheet's index plus one, so index 0 reads sheet1.xml.
void addInlineStrings(const QString& path, Workbook& book)
{
    orcus::zip_archive_stream_fd stream(QFile::encodeName(path).constData());
    orcus::zip_archive archive(&stream);
    archive.load();
    // Reused for each part. The view and the parser read directly from it, so a part must be
    // parsed to its end before the next one is loaded.
    std::vector<unsigned char> part;
    for (size_t i = 0; i < book.sheets.size(); ++i) {
        const std::string name = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        // A sheet without such a part keeps what the filter gave it.
        if (!archive.read_file_entry(name, part))
            continue;
        const std::string_view xml(reinterpret_cast<const char*>(part.data()), part.size());
        // A plain search first spares a full parse of parts that hold no inline text.
        if (xml.find("inlineStr") == std::string_view::npos)
            continue;
        InlineStrings handler(book.sheets[i]);
        orcus::sax_parser<InlineStrings> parser(xml.data(), xml.size(), handler);
        parser.parse();
    }
}

// --- ods currency and percentage cells ------------------------------------------------
// The library's ods filter (0.17) drops cells whose value type is currency
// or percentage; they are read from content.xml with its zip and XML
// readers. An amount keeps its currency code after it ("40 USD"), which the
// cell interpreter reads as the currency.

class OdsAmounts {
public:
    explicit OdsAmounts(Workbook& book)
        : m_book(book)
    { }
    void doctype(const orcus::sax::doctype_declaration&) { }
    void start_declaration(std::string_view) { }
    void end_declaration(std::string_view) { }
    // Attributes arrive before their element and wait here for start_element. A repeat count that
    // is zero, negative or not a number becomes 1, so the position still moves on.
    void attribute(const orcus::sax::parser_attribute& a)
    {
        if (a.name == "value-type")
            m_type = std::string(a.value);
        else if (a.name == "value")
            m_value = std::string(a.value);
        else if (a.name == "currency")
            m_currency = std::string(a.value);
        else if (a.name == "number-columns-repeated")
            m_columnsRepeated = std::max(1, std::atoi(std::string(a.value).c_str()));
        else if (a.name == "number-rows-repeated")
            m_rowsRepeated = std::max(1, std::atoi(std::string(a.value).c_str()));
    }
    void start_element(const orcus::sax::parser_element& e)
    {
        // Counts tables in document order to match the book's sheets; m_sheet starts at -1, so the
        // first table becomes 0.
        if (e.ns == "table" && e.name == "table") {
            ++m_sheet;
            m_nextRow = 0;
        } else if (e.ns == "table" && e.name == "table-row") {
            m_row = m_nextRow;
            // Copied because m_rowsRepeated is reset at the end of this call, while the count is
            // needed at the row's end tag.
            m_thisRowsRepeated = m_rowsRepeated;
            m_col = 0;
        } else if (e.ns == "table" && (e.name == "table-cell" || e.name == "covered-table-cell")) {
            // Kept for the end tag in the same way: elements inside the cell reset
            // m_columnsRepeated before the cell ends.
            m_cellColumns = m_columnsRepeated;
            // Other cell types were already handled by the filter and must not be overwritten;
            // they only move the column on. The sheet index is checked because it comes from
            // counting tables, not from the library.
            if ((m_type == "currency" || m_type == "percentage") && !m_value.empty() && m_sheet >= 0 &&
                size_t(m_sheet) < m_book.sheets.size()) {
                const double v = std::strtod(m_value.c_str(), nullptr);
                // At most 1024 copies are written, so a cell repeated out to the edge of the sheet
                // does not create thousands. The column still advances by the full count at the
                // end tag.
                for (int i = 0; i < m_cellColumns && i < 1024; ++i) {
                    SheetCell& c = cellAt(m_book.sheets[size_t(m_sheet)], m_row, m_col + i);
                    // A currency without a code is stored as a plain number, and so is a
                    // percentage, as the fraction in the file: 12.5 % arrives as 0.125 and stays
                    // 0.125.
                    if (m_type == "currency" && !m_currency.empty()) {
                        c.kind = SheetCell::Kind::Text;
                        // Fifteen significant digits hide the binary rounding of a double, so 0.1
                        // is written as "0.1".
                        c.text = QString::number(v, 'g', 15) + QLatin1Char(' ') +
                            QString::fromStdString(m_currency);
                    } else {
                        c.kind = SheetCell::Kind::Number;
                        c.number = v;
                    }
                }
            }
        }
        // Reset after each element, so that a value or repeat count cannot pass to a later element
        // that has none.
        m_type.clear();
        m_value.clear();
        m_currency.clear();
        m_columnsRepeated = 1;
        m_rowsRepeated = 1;
    }
    // Moves the position past the finished element, repeats included. A cell at column 2 repeated
    // 3 times puts the next one at column 5, and a row 4 repeated 3 times puts the next at row 7.
    void end_element(const orcus::sax::parser_element& e)
    {
        if (e.ns != "table")
            return;
        if (e.name == "table-cell" || e.name == "covered-table-cell")
            m_col += m_cellColumns;
        else if (e.name == "table-row")
            m_nextRow = m_row + m_thisRowsRepeated;
    }
    void characters(std::string_view, bool) { }

private:
    Workbook& m_book;
    int m_sheet = -1, m_row = 0, m_nextRow = 0, m_col = 0, m_cellColumns = 1;
    // The first two belong to the element about to start, the last to the row now being read.
    int m_columnsRepeated = 1, m_rowsRepeated = 1, m_thisRowsRepeated = 1;
    std::string m_type, m_value, m_currency;
};

// Second pass for ods. One part holds all the sheets, so a single handler goes through the whole
// book and counts the tables itself.
void addOdsAmounts(const QString& path, Workbook& book)
{
    orcus::zip_archive_stream_fd stream(QFile::encodeName(path).constData());
    orcus::zip_archive archive(&stream);
    archive.load();
    std::vector<unsigned char> part;
    if (!archive.read_file_entry("content.xml", part))
        return;
    const std::string_view xml(reinterpret_cast<const char*>(part.data()), part.size());
    // Leaves early if the text holds neither type. The search omits the namespace prefix, so it
    // matches whatever prefix the file uses.
    if (xml.find("value-type=\"currency\"") == std::string_view::npos &&
        xml.find("value-type=\"percentage\"") == std::string_view::npos)
        return;
    OdsAmounts handler(book);
    orcus::sax_parser<OdsAmounts> parser(xml.data(), xml.size(), handler);
    parser.parse();
}

// --- csv: the library's parser over the text as UTF-8 --------------------------------

class CsvTarget {
public:
    explicit CsvTarget(Sheet& sheet)
        : m_sheet(sheet)
    { }
    void begin_parse() { }
    void end_parse() { }
    void begin_row() { m_col = 0; }
    // Empty lines count as well, so the rows after them keep their places.
    void end_row() { ++m_row; }
    // An empty field writes nothing but still takes its column: "a;;c" fills columns 0 and 2, and
    // cellAt leaves a default cell between them. Empty fields at the end of a line leave the row
    // shorter. The text is copied at once, so the parser may reuse its buffer.
    void cell(const char* p, size_t n, bool)
    {
        if (n > 0) {
            SheetCell& c = cellAt(m_sheet, m_row, m_col);
            c.kind = SheetCell::Kind::Text;
            c.text = QString::fromUtf8(p, qsizetype(n));
        }
        ++m_col;
    }

private:
    Sheet& m_sheet;
    int m_row = 0;
    int m_col = 0;
};

// Counts the delimiter outside quotes, line by line.
QList<int> countsPerLine(const QString& text, QChar d, int lines)
{
    QList<int> counts;
    int n = 0;
    bool quoted = false;
    for (QChar ch : text) {
        // A doubled quote inside a quoted field flips the state twice and so changes nothing. A
        // line break within quotes does not end the line, just as in the csv parser.
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && ch == d)
            ++n;
        else if (!quoted && ch == QLatin1Char('\n')) {
            counts << n;
            n = 0;
            if (counts.size() >= lines)
                break;
        }
    }
    // Adds a last line that has no line break: "a;b\nc;d;e" gives 1 and 2. A last line without the
    // delimiter is left out, which does not matter to DetectTextFile, as it counts only lines
    // above zero.
    if (n > 0)
        counts << n;
    return counts;
}

// Any encoding name other than CP1251 is read as UTF-8.
QString decodeText(const QByteArray& bytes, const QString& encoding)
{
    if (encoding == QLatin1String("CP1251"))
        return TLangFile::decodeWindows1251(bytes);
    QString s = QString::fromUtf8(bytes);
    // A byte order mark left in place would become part of the first cell, and a header there
    // would no longer match its name.
    if (s.startsWith(QChar(0xFEFF)))
        s.remove(0, 1);
    return s;
}

void readText(const QString& path, const TextFileOptions& options, Workbook& book)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(f.errorString().toStdString());
    const QByteArray bytes = f.readAll();
    const TextFileOptions found = DetectTextFile(bytes);
    // Each setting is decided on its own: one given by the caller wins, one left empty is
    // detected. The results go into book.text, so the caller can see what was used.
    book.text.encoding = options.encoding.isEmpty() ? found.encoding : options.encoding;
    book.text.delimiter = options.delimiter.isNull() ? found.delimiter : options.delimiter;
    // Lines may end in "\r\n": the parser ends a row at "\n" only.
    QString text = decodeText(bytes, book.text.encoding);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The parser reads from this string without owning it, so it must live until parse returns.
    const std::string utf8 = text.toStdString();
    // A text file makes one sheet, named after the file without its last suffix: "prices.may.csv"
    // gives "prices.may". It has to be in the list before the target takes a reference to it.
    book.sheets.push_back(Sheet {QFileInfo(path).completeBaseName(), {}});
    CsvTarget target(book.sheets.back());
    orcus::csv::parser_config config;
    // The cast keeps a single byte, so the delimiter must be an ASCII character, as the three that
    // detection can choose are.
    config.delimiters = std::string(1, char(book.text.delimiter.unicode()));
    config.text_qualifier = '"';
    orcus::csv_parser<CsvTarget> parser(utf8.data(), utf8.size(), target, config);
    parser.parse();
}

// --- xls -----------------------------------------------------------------------------------

void readXls(const QString& path, Workbook& book)
{
    const void* handle = nullptr;
    const QByteArray file = QFile::encodeName(path);
    int rc = freexl_open(file.constData(), &handle);
    // Closes the file on every way out, including the throw below. It is set up before the result
    // is checked, so a handle left by a failed open is closed too.
    struct Closer {
        const void* h;
        ~Closer()
        {
            if (h)
                freexl_close(h);
        }
    } closer {handle};
    if (rc != FREEXL_OK)
        throw std::runtime_error("libfreexl: error " + std::to_string(rc));
    // Stays 0 if the count cannot be read, and the book then has no sheets.
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned short s = 0; s < count; ++s) {
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, s, &name);
        // A sheet that cannot be selected gets no entry, so the sheets after it have a lower index
        // here than in the file.
        if (freexl_select_active_worksheet(handle, s) != FREEXL_OK)
            continue;
        unsigned int rows = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(handle, &rows, &cols);
        book.sheets.push_back(Sheet {QString::fromUtf8(name ? name : ""), {}});
        Sheet& sheet = book.sheets.back();
        // The size is known beforehand, so rows are made at full width, and empty cells exist here
        // as default cells.
        sheet.rows.resize(rows);
        for (unsigned int r = 0; r < rows; ++r) {
            auto& row = sheet.rows[r];
            row.resize(cols);
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                // A cell that cannot be read stays a default cell, and the rest of the sheet is
                // still read.
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                    continue;
                SheetCell& cell = row[c];
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.kind = SheetCell::Kind::Number;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = SheetCell::Kind::Number;
                    cell.number = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.kind = SheetCell::Kind::Text;
                    cell.text = QString::fromUtf8(v.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                    cell.kind = SheetCell::Kind::Date;
                    // freexl gives dates as text beginning with the ISO day. The first ten
                    // characters are enough: "2024-03-15 08:30:00" becomes 15 March 2024 and the
                    // time is dropped.
                    cell.date =
                        QDate::fromString(QString::fromLatin1(v.value.text_value).left(10), Qt::ISODate);
                    break;
                // Null cells and other types, such as a time without a day, stay default cells.
                default:
                    break;
                }
            }
        }
    }
}

} // namespace

// Judges by the last suffix alone, in any case, without opening the file: "Report.XLSX" is Xlsx
// and "data.csv.xls" is Xls. ReadWorkbook throws for Unknown.
Workbook::Format WorkbookFormatOf(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("xlsx"))
        return Workbook::Format::Xlsx;
    if (ext == QLatin1String("ods"))
        return Workbook::Format::Ods;
    if (ext == QLatin1String("xls"))
        return Workbook::Format::Xls;
    if (ext == QLatin1String("csv") || ext == QLatin1String("txt"))
        return Workbook::Format::Csv;
    return Workbook::Format::Unknown;
}

TextFileOptions DetectTextFile(const QByteArray& bytes)
{
    TextFileOptions o;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 mean CP1251. The whole input is tested because the first such
    // byte may come late; plain ASCII passes as UTF-8.
    o.encoding = utf8.hasError() ? QStringLiteral("CP1251") : QStringLiteral("UTF-8");
    // The first 64 KiB are enough for the delimiter. The cut may split a character, which spoils
    // only the last one and no delimiter count.
    const QString text = decodeText(bytes.left(64 * 1024), o.encoding);
    // The delimiter on the most of the first lines (a title line may have
    // none), then the one used most.
    int bestLines = 0, bestTotal = 0;
    // Stays in force if none of the candidates occurs, as in a file with one column.
    o.delimiter = QLatin1Char(';');
    for (QChar d : {QChar(QLatin1Char(';')), QChar(QLatin1Char('\t')), QChar(QLatin1Char(','))}) {
        int lines = 0, total = 0;
        for (int n : countsPerLine(text, d, 20)) {
            lines += n > 0 ? 1 : 0;
            total += n;
        }
        // For "Name;Price", "Tea;1,50" and "Milk;0,80" the semicolon is on 3 lines and the comma
        // on 2, so decimal commas do not win. The comparisons are strict, so on a full tie the
        // earlier candidate stays: semicolon, then tab, then comma.
        if (lines > bestLines || (lines == bestLines && total > bestTotal)) {
            bestLines = lines;
            bestTotal = total;
            o.delimiter = d;
        }
    }
    return o;
}

// The options matter only for text files. Failures come out as std::runtime_error, so a caller has
// one type to catch for a missing file, an unknown suffix or an error inside a library.
Workbook ReadWorkbook(const QString& path, const TextFileOptions& options)
{
    Workbook book;
    book.format = WorkbookFormatOf(path);
    if (!QFileInfo::exists(path))
        throw std::runtime_error(QFile::encodeName(path).toStdString() + ": no such file");
    try {
        switch (book.format) {
        case Workbook::Format::Xlsx:
        case Workbook::Format::Ods: {
            // Sheets are appended while the file is read: room for all first.
            book.sheets.reserve(256);
            // Declared before the filter, which holds a pointer to it, so that it is destroyed
            // after the filter.
            BookTarget target(book);
            std::unique_ptr<orcus::iface::import_filter> filter;
            if (book.format == Workbook::Format::Xlsx)
                filter = std::make_unique<orcus::orcus_xlsx>(&target);
            else
                filter = std::make_unique<orcus::orcus_ods>(&target);
            filter->read_file(QFile::encodeName(path).toStdString());
            // Both second passes find their sheets by index in book.sheets, which is empty until
            // read_file has run.
            if (book.format == Workbook::Format::Xlsx)
                addInlineStrings(path, book);
            else
                addOdsAmounts(path, book);
            break;
        }
        case Workbook::Format::Xls:
            readXls(path, book);
            break;
        case Workbook::Format::Csv:
            readText(path, options, book);
            break;
        case Workbook::Format::Unknown:
            throw std::runtime_error("unknown file type");
        }
    } catch (const std::runtime_error&) {
        // Passed on unchanged, keeping its own type, whereas the handler below keeps only the
        // message of other exceptions.
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what());
    }
    return book;
}
