/*
 * Turns a text-format libpq result into QVariant cells. The constructor takes the result over and
 * settles each column's kind of conversion once, from the server's type number; after that put()
 * only switches on that choice for every cell. value() and readRow() feed repeated texts through
 * the caches kept in the object, while readRange() makes caches for each call and so shares
 * nothing that changes with other ranges.
 */
#include "PgResult.h"

#include "kit/data/TextInterner.h"

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace kit::pg {

namespace {

// The server's type numbers (pg_type.oid) the kit reads.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestamptzOid = 1184,
    NumericOid = 1700,
};

// from_chars leaves v alone when it reads no digits or the number overflows, so both give 0. It
// stops at the first character that is no digit.
qlonglong toInteger(const char* p, int n)
{
    qlonglong v = 0;
    std::from_chars(p, p + n, v);
    return v;
}

// Reads without regard to the locale, so the point is the decimal sign everywhere. A numeric too
// large for a double, such as 1 followed by 400 zeros, falls through to the infinity of its sign.
double toDouble(const char* p, int n)
{
    double v = 0;
    const auto r = std::from_chars(p, p + n, v);
    if (r.ec == std::errc())
        return v;
    // NaN, Infinity and -Infinity, as the server spells them.
    if (n > 0 && (p[0] == 'N' || p[0] == 'n'))
        return std::numeric_limits<double>::quiet_NaN();
    return n > 0 && p[0] == '-' ? -std::numeric_limits<double>::infinity()
                                : std::numeric_limits<double>::infinity();
}

// "\x4142" gives the two bytes "AB". The raw view over libpq's memory is decoded at once, so
// nothing keeps pointing there. Text without the prefix is copied as it is.
QByteArray fromHex(const char* p, int n)
{
    // bytea's hex output: "\x" and two digits a byte.
    if (n >= 2 && p[0] == '\\' && p[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(p + 2, n - 2));
    return QByteArray(p, n);
}

} // namespace

void PgResult::Clear::operator()(pg_result* r) const
{
    PQclear(r);
}

// Defaulted here and not in the header, because destroying or moving the text caches needs the
// whole TextInterner, which the header only declares.
PgResult::PgResult() = default;
PgResult::PgResult(PgResult&&) noexcept = default;
PgResult& PgResult::operator=(PgResult&&) noexcept = default;
PgResult::~PgResult() = default;

PgResult::PgResult(pg_result* result)
    : m_result(result)
{
    settleColumns();
}

// Fills m_columns, m_conv and m_texts side by side, one entry a column, so one index serves all
// three. A null result leaves them empty.
void PgResult::settleColumns()
{
    PGresult* r = m_result.get();
    const int n = r ? PQnfields(r) : 0;
    m_columns.clear();
    m_conv.assign(size_t(n), Conv::Text);
    m_texts.clear();
    m_texts.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        PgColumn c;
        c.name = QString::fromUtf8(PQfname(r, i));
        c.typeOid = PQftype(r, i);
        // The type's modifier: -1 when the column declares no length or precision.
        const int mod = PQfmod(r, i);
        Conv conv = Conv::Text;
        switch (c.typeOid) {
        case Int2Oid:
        case Int4Oid:
        case Int8Oid:
        case OidOid:
            c.type = FieldType::Integer;
            conv = Conv::Integer;
            break;
        case Float4Oid:
        case Float8Oid:
            c.type = FieldType::Float;
            conv = Conv::Float;
            break;
        case NumericOid:
            // Money is numeric: exact on the server, a double here as on
            // the SQLite side, where the field rounds it to cents.
            c.type = FieldType::Decimal;
            conv = Conv::Float;
            // The modifier is precision * 65536 + scale + 4: numeric(15,2) has 983046, and taking
            // off 4 and keeping the low 16 bits gives 2.
            if (mod >= 4)
                c.scale = (mod - 4) & 0xFFFF;
            break;
        case BoolOid:
            c.type = FieldType::Boolean;
            conv = Conv::Boolean;
            break;
        case DateOid:
        case TimeOid:
        case TimestampOid:
        case TimestamptzOid:
            c.type = FieldType::DateTime;
            conv = Conv::Timestamp;
            break;
        case ByteaOid:
            c.type = FieldType::String;
            conv = Conv::Bytes;
            break;
        case VarcharOid:
        case BpcharOid:
            // The modifier counts 4 more than the declared length: varchar(40) has 44.
            if (mod >= 4)
                c.size = mod - 4;
            break;
        default:
            break;
        }
        m_conv[size_t(i)] = conv;
        // Other conversions never touch the cache, so their entry stays null; readRange() tells by
        // that which columns need one.
        if (conv == Conv::Text || conv == Conv::Timestamp)
            m_texts[size_t(i)] = std::make_unique<TextInterner>();
        m_columns << c;
    }
}

int PgResult::rowCount() const
{
    return m_result ? PQntuples(m_result.get()) : 0;
}

int PgResult::affectedRows() const
{
    if (!m_result)
        return 0;
    // The count comes as text. It is empty for a command that counts no rows, and toInteger()
    // makes 0 of it.
    return int(toInteger(PQcmdTuples(m_result.get()), int(std::strlen(PQcmdTuples(m_result.get())))));
}

// With duplicate names, as a join can give, the first column wins.
int PgResult::columnIndex(const QString& name) const
{
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool PgResult::isNull(int row, int column) const
{
    return PQgetisnull(m_result.get(), row, column) != 0;
}

QByteArray PgResult::text(int row, int column) const
{
    if (isNull(row, column))
        return {};
    return QByteArray(PQgetvalue(m_result.get(), row, column), PQgetlength(m_result.get(), row, column));
}

// Builds the value by placement new without destroying what the cell held, hence the need for
// empty cells. A null returns early and leaves the cell invalid.
void PgResult::put(int row, int column, QVariant* cell, TextInterner* texts) const
{
    PGresult* r = m_result.get();
    int n = PQgetlength(r, row, column);
    // A null has length 0, so the flag need only be asked for empty values; it tells null from an
    // empty text.
    if (n == 0 && PQgetisnull(r, row, column))
        return;
    const char* p = PQgetvalue(r, row, column);
    switch (m_conv[size_t(column)]) {
    case Conv::Integer:
        new (cell) QVariant(toInteger(p, n));
        break;
    case Conv::Float:
        new (cell) QVariant(toDouble(p, n));
        break;
    case Conv::Boolean:
        new (cell) QVariant(p[0] == 't');
        break;
    case Conv::Bytes:
        new (cell) QVariant(fromHex(p, n));
        break;
    // "2024-05-01 00:00:00" has 19 characters and is cut to its first 10. A fraction or a zone
    // offset makes the text longer, and it then stays whole.
    case Conv::Timestamp:
        // Stored dates are ISO text on the SQLite side, the date alone when
        // the time is midnight.
        if (n == 19 && std::memcmp(p + 10, " 00:00:00", 9) == 0)
            n = 10;
        [[fallthrough]];
    case Conv::Text:
        texts->put(cell, p, n);
        break;
    }
}

// Const, yet it changes the column's cache behind the pointer, so it must not run at the same time
// as another value() or readRow() on this result.
QVariant PgResult::value(int row, int column) const
{
    QVariant out; // empty: put builds the value in its place, as in readRow
    put(row, column, &out, m_texts[size_t(column)].get());
    return out;
}

void PgResult::readRow(int row, QVariant* cells)
{
    for (int i = 0; i < int(m_conv.size()); ++i)
        put(row, i, cells + i, m_texts[size_t(i)].get());
}

void PgResult::readRange(int from, int to, QVariant* const* cells) const
{
    const int n = int(m_conv.size());
    std::vector<std::unique_ptr<TextInterner>> texts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (m_texts[size_t(i)])
            texts[size_t(i)] = std::make_unique<TextInterner>();
    for (int row = from; row < to; ++row) {
        QVariant* out = cells[row - from];
        for (int i = 0; i < n; ++i)
            put(row, i, out + i, texts[size_t(i)].get());
    }
}

} // namespace kit::pg
