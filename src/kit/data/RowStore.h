#pragma once
// Part of the data kit: the rows of a data set, held column by column.
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kit {

enum class FieldType;

using Bookmark = quint64; // 0 is "no bookmark"

// How a column holds its values: whole numbers, fractions, money in cents,
// yes/no, dates as numbers, texts in a pool of the column's distinct texts,
// or (for a column whose type the read settles afterwards) as variants.
enum class CellKind : quint8 { Integer, Real, Money, Boolean, Date, Text, Variant };

CellKind cellKindOf(FieldType type);

// The rows of one read: a value per row and column, each column in the form
// of its kind, plus a bookmark per row. What is stored comes back exactly
// (type and value) as it was given; a value the column's form cannot hold
// (a text in a number column, a date that is not plain ISO) is kept apart
// as it is, so the compact form changes nothing a reader sees.
//
// A store belongs to no thread: a read may fill one anywhere and hand it
// over (moved) to the data set.
class RowStore {
public:
    RowStore() = default;
    explicit RowStore(std::vector<CellKind> kinds) { reset(std::move(kinds)); }
    RowStore(RowStore&&) noexcept = default;
    RowStore& operator=(RowStore&&) noexcept = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;
    ~RowStore();

    // Drops the rows and takes these columns.
    void reset(std::vector<CellKind> kinds);
    void clear() { reset({}); }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_ids.size()); }
    bool isEmpty() const { return m_ids.empty(); }
    CellKind kind(int col) const { return m_columns[size_t(col)].kind; }

    // --- filling --------------------------------------------------------
    // A row of nulls at the end; its index.
    int appendRow(Bookmark id = 0);
    void reserve(int rows);
    // Bookmarks first, first + 1, ... for the rows in order.
    void numberRows(Bookmark first);
    // Each value goes to a cell that is still null (a fresh row's).
    void setInteger(int row, int col, qint64 v);
    void setReal(int row, int col, double v); // a Money column takes it rounded already
    void setBoolean(int row, int col, bool v);
    // UTF-8 text; a Date column reads it as ISO.
    void setUtf8(int row, int col, const char* text, int size);
    // Any value, in any cell: an invalid variant makes it null.
    void set(int row, int col, const QVariant& v);
    // After the last row of a read: gives back the spare room.
    void finish();
    // A new kind for a column none of whose cells has a value yet.
    void setKind(int col, CellKind kind) { resetColumn(col, kind); }

    // --- reading --------------------------------------------------------
    Bookmark id(int row) const { return m_ids[size_t(row)]; }
    bool isNull(int row, int col) const
    {
        const Column& c = m_columns[size_t(col)];
        return !(c.present[size_t(row) >> 6] >> (row & 63) & 1);
    }
    // The value as it was given (an invalid variant for null).
    QVariant value(int row, int col) const;
    // The same, but a text refers to the store's own characters: valid only
    // until the store next changes, for a comparison made at once.
    QVariant peek(int row, int col) const;
    // Typed reads: false when the cell is null or held apart.
    bool integerAt(int row, int col, qint64& out) const;
    bool realAt(int row, int col, double& out) const;
    bool centsAt(int row, int col, qint64& out) const;
    bool dateAt(int row, int col, QDateTime& out) const;
    // A Date cell as a number ordered as its ISO text is.
    bool dateKeyAt(int row, int col, qint64& out) const;
    // The pool entry of a Text cell, or -1 (null or held apart). Cells of
    // one entry hold one text.
    int textEntry(int row, int col) const;
    int textEntryCount(int col) const;
    QStringView entryText(int col, int entry) const;
    // Whether any cell of the column is held apart from its form.
    bool hasOddCells(int col) const { return !m_columns[size_t(col)].odd.empty(); }

    // --- reshaping ------------------------------------------------------
    void removeRow(int row);
    // Row i becomes the row that was at order[i] (order is a permutation).
    void permute(const std::vector<size_t>& order);
    // The rows of a store of the same columns after these.
    void append(RowStore&& other);
    // A column's values given a new kind through convert (nulls stay null).
    template<class Convert>
    void retype(int col, CellKind kind, Convert convert)
    {
        const int n = rowCount();
        std::vector<QVariant> values(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            values[size_t(r)] = isNull(r, col) ? QVariant() : convert(value(r, col));
        resetColumn(col, kind);
        for (int r = 0; r < n; ++r)
            set(r, col, values[size_t(r)]);
    }

    // Heap bytes held.
    size_t bytes() const;

private:
    // The distinct texts of a column, UTF-16 one after another; a small
    // cache finds a repeat of a recent text.
    struct TextPool {
        std::vector<char16_t> chars;
        std::vector<quint32> starts {0}; // entry i: [starts[i], starts[i + 1])
        struct Slot {
            quint32 hash = 0;
            qint32 entry = -1;
        };
        std::unique_ptr<Slot[]> cache;
        int lookups = 0;
        int hits = 0;
        bool off = false;
        // The entry of the text just put at the end of chars (from `from`).
        quint32 commit(size_t from);
        quint32 add(QStringView s);
    };
    struct Column {
        CellKind kind = CellKind::Variant;
        std::vector<quint64> present; // a set bit: the cell has a value
        std::vector<qint64> ints;     // Integer, Money (cents), Date (dateKey)
        std::vector<double> reals;
        std::vector<quint8> bools;
        std::vector<quint32> entries; // Text
        std::unique_ptr<TextPool> pool;
        std::vector<QVariant> variants;
        std::unordered_map<quint32, QVariant> odd; // cells held apart
    };
    void resetColumn(int col, CellKind kind);
    // Every column's arrays sized for rows rows.
    void sizeColumns(size_t rows);
    void sizeColumn(Column& c, size_t rows);
    void markPresent(Column& c, int row) { c.present[size_t(row) >> 6] |= quint64(1) << (row & 63); }
    void putOdd(Column& c, int row, const QVariant& v);
    void dropCell(Column& c, int row);
    QVariant textValue(const Column& c, int row, bool borrowed) const;

    std::vector<Column> m_columns;
    std::vector<Bookmark> m_ids;
    size_t m_room = 0; // rows the columns' arrays have room for
};

} // namespace kit
