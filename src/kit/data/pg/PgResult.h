#pragma once
#include "kit/data/Field.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

struct pg_result;

namespace kit {
class TextInterner;
}

namespace kit::pg {

// One column of a result as the data kit sees it.
struct PgColumn {
    QString name;
    unsigned int typeOid = 0;
    FieldType type = FieldType::String;
    int size = 0;   // characters of varchar(n) and char(n), 0 otherwise
    int scale = -1; // digits after the point of numeric(p,s), -1 when not fixed
    QString table;  // the table or view the column is read from; empty for an expression
    QString column; // the column's name there
};

// The rows of one statement, all read. Values come as the SQLite side gives
// them: whole numbers as qlonglong, numeric and floats as double, yes/no as
// bool, texts, dates and times as QString (ISO, the date alone at midnight),
// bytea as QByteArray; null as an invalid QVariant.
class PgResult {
public:
    PgResult();
    explicit PgResult(pg_result* result); // takes it over
    PgResult(PgResult&&) noexcept;
    PgResult& operator=(PgResult&&) noexcept;
    ~PgResult();

    int rowCount() const;
    int columnCount() const { return int(m_columns.size()); }
    // Rows an insert, update or delete changed.
    int affectedRows() const;
    const QList<PgColumn>& columns() const { return m_columns; }
    int columnIndex(const QString& name) const; // letter case ignored; -1 when none

    bool isNull(int row, int column) const;
    QVariant value(int row, int column) const;
    // The server's text of a value, as it sent it.
    QByteArray text(int row, int column) const;

    // Builds a row's values in cells[0 .. columnCount()), which must be fresh
    // (empty) variants; repeated texts of a column share one QString.
    void readRow(int row, QVariant* cells);
    // The same for the rows [from, to) into cells[row - from], with caches
    // of its own for the repeated texts: several ranges of one result can be
    // read at once on different threads (a result is only read).
    void readRange(int from, int to, QVariant* const* cells) const;

    pg_result* handle() const { return m_result.get(); }

private:
    friend class PgSession;
    enum class Conv : char { Integer, Float, Boolean, Text, Timestamp, Bytes };
    void settleColumns();
    void put(int row, int column, QVariant* cell, TextInterner* texts) const;

    struct Clear {
        void operator()(pg_result* r) const;
    };
    std::unique_ptr<pg_result, Clear> m_result;
    QList<PgColumn> m_columns;
    std::vector<Conv> m_conv;
    std::vector<std::unique_ptr<TextInterner>> m_texts;
};

} // namespace kit::pg
