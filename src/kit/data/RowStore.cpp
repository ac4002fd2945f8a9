/*
 * Stores rows column by column, each column in one typed array chosen by its kind, with a presence
 * bit per cell. Writers try the compact form first; a value it could not give back exactly goes to
 * the column's odd map, which readers must consult before the array. Texts go to a per-column
 * pool, and cells hold entry numbers into it. The arrays have m_room rows, often more than there
 * are ids, so the code that reshapes rows trims them to the row count first.
 */
#include "RowStore.h"
#include "Field.h"

#include <QStringDecoder>

#include <cmath>
#include <cstring>

namespace kit {

namespace {

// Must stay a power of two, because commit picks a slot by masking the hash with kSlots - 1.
constexpr size_t kSlots = 256;
// The low 18 bits of a date key hold the time: 17 for the second of the day (at most 86399, below
// 131072) and one for kHasTime. The day number sits above them.
constexpr int kDateShift = 18;
// Tells "2024-05-01 00:00:00" from "2024-05-01", so each comes back as it was written. The one
// with a time gets the larger key, just as the longer text sorts after its own prefix.
constexpr qint64 kHasTime = qint64(1) << 17;

template<class Char>
int digits(const Char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const int c = int(p[i]) - '0';
        // Any character that is not an ASCII digit gives -1, which no real number can be, so
        // callers see failure as a negative result.
        if (c < 0 || c > 9)
            return -1;
        v = v * 10 + c;
    }
    return v;
}

// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" of a real date and time, as a
// number in the same order as the texts; false for any other text.
template<class Char>
bool dateKey(const Char* p, int n, qint64& out)
{
    // The length is tested first, which keeps the fixed positions read below inside the text.
    if ((n != 10 && n != 19) || p[4] != '-' || p[7] != '-')
        return false;
    const int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
    // Catches both a failed read (-1) and a zero part. Years therefore run from 1 to 9999, which
    // dateText can write back in four digits.
    if (y <= 0 || m <= 0 || d <= 0)
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    qint64 key = date.toJulianDay() << kDateShift;
    if (n == 19) {
        if (p[10] != ' ' || p[13] != ':' || p[16] != ':')
            return false;
        const int hh = digits(p + 11, 2), mi = digits(p + 14, 2), ss = digits(p + 17, 2);
        if (hh < 0 || hh > 23 || mi < 0 || mi > 59 || ss < 0 || ss > 59)
            return false;
        // 01:02:03 becomes 3600 + 120 + 3 = 3723 in the low bits, with the flag bit above it.
        key |= kHasTime | (hh * 3600 + mi * 60 + ss);
    }
    out = key;
    return true;
}

void two(QChar*& p, int v)
{
    *p++ = QChar(u'0' + v / 10);
    *p++ = QChar(u'0' + v % 10);
}

// The inverse of dateKey. It must rebuild the accepted text character for character, because the
// text itself is not kept.
QString dateText(qint64 key)
{
    int y, m, d;
    QDate::fromJulianDay(key >> kDateShift).getDate(&y, &m, &d);
    const bool time = key & kHasTime;
    // The characters start uninitialized, so the writes below have to fill exactly 10 or 19 of
    // them.
    QString s(time ? 19 : 10, Qt::Uninitialized);
    QChar* p = s.data();
    // The year goes out as two pairs, which keeps leading zeros: 987 gives "09" and "87".
    two(p, y / 100);
    two(p, y % 100);
    *p++ = u'-';
    two(p, m);
    *p++ = u'-';
    two(p, d);
    if (time) {
        const int secs = int(key & (kHasTime - 1));
        *p++ = u' ';
        two(p, secs / 3600);
        *p++ = u':';
        two(p, secs / 60 % 60);
        *p++ = u':';
        two(p, secs % 60);
    }
    return s;
}

// Money in whole cents when the double is exactly what the cents give back.
bool toCents(double v, qint64& out)
{
    // Written as a negated "less than" so that NaN fails too. Below 9.0e13 the cents stay under
    // 2^53, where a double holds each whole number exactly. Negative zero is refused because
    // integer cents would lose its sign.
    if (!(std::fabs(v) < 9.0e13) || (v == 0 && std::signbit(v)))
        return false;
    const qint64 c = std::llround(v * 100.0);
    // 19.99 gives 1999 cents and 1999 / 100.0 is 19.99 again, so it passes. 0.125 gives 13 cents,
    // which read back as 0.13, so it is refused and the caller keeps the double itself.
    if (double(c) / 100.0 != v)
        return false;
    out = c;
    return true;
}

// Different texts can share a hash, so a match only nominates a candidate and commit still
// compares the characters.
quint32 hashOf(const char16_t* p, size_t n)
{
    quint32 h = 2166136261u ^ quint32(n);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

// A non-null address for texts of length zero. A QString built from a null pointer would be a null
// string, and an empty text has to come back empty, not null.
const char16_t kEmpty[1] = {0};

} // namespace

CellKind cellKindOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return CellKind::Integer;
    case FieldType::Float:
        return CellKind::Real;
    case FieldType::Decimal:
        return CellKind::Money;
    case FieldType::Boolean:
        return CellKind::Boolean;
    case FieldType::DateTime:
        return CellKind::Date;
    case FieldType::String:
        return CellKind::Text;
    }
    // Reached for a value outside the cases above; a Variant column can hold whatever arrives.
    return CellKind::Variant;
}

// --- texts -------------------------------------------------------------------

quint32 RowStore::TextPool::commit(size_t from)
{
    // The text already lies at the end of chars, from `from` on. Either it stays and becomes a new
    // entry, or it is cut off again and the number of an earlier equal entry is returned.
    const size_t n = chars.size() - from;
    // Short texts repeat (units, currencies, flags, paths); a column whose
    // texts rarely do stops looking after a while.
    if (!off && n <= 64) {
        if (!cache)
            cache = std::make_unique<Slot[]>(kSlots);
        const quint32 h = hashOf(chars.data() + from, n);
        Slot& s = cache[h & (kSlots - 1)];
        ++lookups;
        // An entry of -1 marks a slot not used yet. Each slot remembers just the latest text that
        // fell into it, so a repeat is missed once another text has taken the slot.
        if (s.entry >= 0 && s.hash == h) {
            const quint32 b = starts[size_t(s.entry)], e = starts[size_t(s.entry) + 1];
            if (e - b == n && std::memcmp(chars.data() + b, chars.data() + from, n * sizeof(char16_t)) == 0) {
                ++hits;
                // Takes away the copy just appended, since the earlier entry already holds the
                // same characters.
                chars.resize(from);
                return quint32(s.entry);
            }
        }
        s.hash = h;
        // The number the new entry is about to get: starts has one element more than there are
        // entries, and its push_back comes below.
        s.entry = qint32(starts.size() - 1);
        // Fewer than 1024 hits in 4096 lookups is under a quarter. The cache is then freed for
        // good, and later texts become new entries without a search.
        if (lookups == 4096 && hits < 1024) {
            off = true;
            cache.reset();
        }
    }
    // The end of this text is also the start of the next. With starts at {0}, adding "kg" makes it
    // {0, 2} and returns entry 0.
    starts.push_back(quint32(chars.size()));
    return quint32(starts.size() - 2);
}

// The view must not point into this pool's own chars, because the insert may move them.
quint32 RowStore::TextPool::add(QStringView s)
{
    const size_t from = chars.size();
    chars.insert(chars.end(), s.utf16(), s.utf16() + s.size());
    return commit(from);
}

// --- columns -----------------------------------------------------------------

RowStore::~RowStore() = default;

void RowStore::reset(std::vector<CellKind> kinds)
{
    m_ids.clear();
    // Has to be zero before resetColumn runs, as that sizes the new column to m_room.
    m_room = 0;
    m_columns.clear();
    m_columns.resize(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        resetColumn(int(i), kinds[i]);
}

void RowStore::resetColumn(int col, CellKind kind)
{
    Column& c = m_columns[size_t(col)];
    // Replacing the whole column drops its values, odd cells and pool at once. The arrays made
    // afterwards have clear presence bits, so existing rows read as null.
    c = Column();
    c.kind = kind;
    if (kind == CellKind::Text)
        c.pool = std::make_unique<TextPool>();
    sizeColumn(c, m_room);
}

// Only the array of the column's own kind gets a size; the others stay empty, which eraseAt and
// permuteVector rely on to skip them.
void RowStore::sizeColumn(Column& c, size_t rows)
{
    // One bit per row, rounded up to whole words: 64 rows take one word, 65 take two.
    c.present.resize((rows + 63) / 64);
    switch (c.kind) {
    case CellKind::Integer:
    case CellKind::Money:
    case CellKind::Date:
        c.ints.resize(rows);
        break;
    case CellKind::Real:
        c.reals.resize(rows);
        break;
    case CellKind::Boolean:
        c.bools.resize(rows);
        break;
    case CellKind::Text:
        c.entries.resize(rows);
        break;
    case CellKind::Variant:
        c.variants.resize(rows);
        break;
    }
}

void RowStore::sizeColumns(size_t rows)
{
    // Bits past the last row stay clear: a row that comes later is null.
    const size_t n = m_ids.size();
    for (Column& c : m_columns) {
        // With 70 rows, word 1 keeps its low 70 & 63 = 6 bits, a mask of 63. When the row count is
        // a multiple of 64 there is no partly used word to mask.
        if (rows < m_room && (n & 63) && n / 64 < c.present.size())
            c.present[n / 64] &= (quint64(1) << (n & 63)) - 1;
        sizeColumn(c, rows);
    }
    m_room = rows;
}

void RowStore::reserve(int rows)
{
    m_ids.reserve(size_t(rows));
    // Only ever grows the room; a smaller request leaves the arrays alone.
    if (size_t(rows) > m_room)
        sizeColumns(size_t(rows));
}

int RowStore::appendRow(Bookmark id)
{
    const size_t row = m_ids.size();
    // Room for many rows at a time: a fresh row's cells are the zeros and
    // clear bits the arrays were made with.
    if (row == m_room)
        sizeColumns(std::max<size_t>(16, m_room * 2));
    // The room goes 16, 32, 64 and so on, so adding many rows seldom moves the arrays.
    m_ids.push_back(id);
    return int(row);
}

void RowStore::numberRows(Bookmark first)
{
    for (Bookmark& id : m_ids)
        id = first++;
}

// The cell is marked present although its array slot holds nothing useful. A reader that skips the
// odd map would take that slot for the value.
void RowStore::putOdd(Column& c, int row, const QVariant& v)
{
    c.odd[quint32(row)] = v;
    markPresent(c, row);
}

void RowStore::dropCell(Column& c, int row)
{
    quint64& word = c.present[size_t(row) >> 6];
    const quint64 bit = quint64(1) << (row & 63);
    // A null cell has no odd entry, since putOdd sets the bit, so there is nothing more to undo.
    if (!(word & bit))
        return;
    word &= ~bit;
    if (!c.odd.empty())
        c.odd.erase(quint32(row));
    // A variant may own memory, so it is released here. Other kinds leave the old number or entry
    // in place, hidden by the clear bit.
    if (c.kind == CellKind::Variant)
        c.variants[size_t(row)] = QVariant();
}

// The direct path does not look for an old odd entry, which would still win on reading; that is
// why the cell must be null beforehand. Other kinds go through set: a whole number in a Money
// column is held apart and comes back as a whole number, not a double.
void RowStore::setInteger(int row, int col, qint64 v)
{
    Column& c = m_columns[size_t(col)];
    if (c.kind == CellKind::Integer) {
        c.ints[size_t(row)] = v;
        markPresent(c, row);
    } else {
        set(row, col, QVariant(qlonglong(v)));
    }
}

void RowStore::setReal(int row, int col, double v)
{
    Column& c = m_columns[size_t(col)];
    qint64 cents;
    if (c.kind == CellKind::Real) {
        c.reals[size_t(row)] = v;
        markPresent(c, row);
    } else if (c.kind == CellKind::Money && toCents(v, cents)) {
        c.ints[size_t(row)] = cents;
        // A double that toCents refuses goes on to set, which ends up keeping it in the odd map
        // unrounded.
        markPresent(c, row);
    } else {
        set(row, col, QVariant(v));
    }
}

void RowStore::setBoolean(int row, int col, bool v)
{
    Column& c = m_columns[size_t(col)];
    if (c.kind == CellKind::Boolean) {
        c.bools[size_t(row)] = v;
        markPresent(c, row);
    } else {
        set(row, col, QVariant(v));
    }
}

void RowStore::setUtf8(int row, int col, const char* text, int size)
{
    Column& c = m_columns[size_t(col)];
    if (c.kind == CellKind::Date) {
        qint64 key;
        // Text that is no plain ISO date leaves this branch and reaches set at the bottom, which
        // holds it apart as a string.
        if (dateKey(text, size, key)) {
            c.ints[size_t(row)] = key;
            markPresent(c, row);
            return;
        }
    } else if (c.kind == CellKind::Text) {
        TextPool& pool = *c.pool;
        const size_t from = pool.chars.size();
        // UTF-8 never decodes to more UTF-16 units than it has bytes, so size units are enough
        // room to decode straight into the pool.
        pool.chars.resize(from + size_t(size));
        char16_t* out = pool.chars.data() + from;
        int i = 0;
        // Plain ASCII is copied without the decoder. The cast to uchar matters where char is
        // signed, as bytes from 0x80 up would otherwise look negative.
        while (i < size && uchar(text[i]) < 0x80) {
            out[i] = char16_t(uchar(text[i]));
            ++i;
        }
        size_t len = size_t(i);
        if (i < size) {
            // Decoding can start here because the first byte outside ASCII cannot be the middle of
            // a character whose beginning was just copied.
            QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QChar* end =
                decode.appendToBuffer(reinterpret_cast<QChar*>(out + i), QByteArrayView(text + i, size - i));
            len = size_t(reinterpret_cast<char16_t*>(end) - out);
        }
        // The unused tail must go before commit, which takes everything from `from` to the end as
        // the text: "é" is two bytes but one unit.
        pool.chars.resize(from + len);
        c.entries[size_t(row)] = pool.commit(from);
        markPresent(c, row);
        return;
    }
    set(row, col, QVariant(QString::fromUtf8(text, size)));
}

void RowStore::set(int row, int col, const QVariant& v)
{
    Column& c = m_columns[size_t(col)];
    // Comes first so that an old odd entry cannot shadow the new value, and so that an invalid
    // variant simply leaves the cell null.
    dropCell(c, row);
    if (!v.isValid())
        return;
    // The type has to match exactly, without conversion. An int in an Integer column is not a
    // LongLong, so it is held apart and comes back as an int.
    const int type = v.typeId();
    switch (c.kind) {
    case CellKind::Integer:
        if (type == QMetaType::LongLong) {
            c.ints[size_t(row)] = *static_cast<const qlonglong*>(v.constData());
            markPresent(c, row);
            return;
        }
        break;
    case CellKind::Real:
        if (type == QMetaType::Double) {
            c.reals[size_t(row)] = *static_cast<const double*>(v.constData());
            markPresent(c, row);
            return;
        }
        break;
    case CellKind::Money: {
        qint64 cents;
        if (type == QMetaType::Double && toCents(*static_cast<const double*>(v.constData()), cents)) {
            c.ints[size_t(row)] = cents;
            markPresent(c, row);
            return;
        }
        break;
    }
    case CellKind::Boolean:
        if (type == QMetaType::Bool) {
            c.bools[size_t(row)] = *static_cast<const bool*>(v.constData());
            markPresent(c, row);
            return;
        }
        break;
    case CellKind::Date:
        if (type == QMetaType::QString) {
            const QString& s = *static_cast<const QString*>(v.constData());
            qint64 key;
            if (dateKey(s.utf16(), int(s.size()), key)) {
                c.ints[size_t(row)] = key;
                markPresent(c, row);
                return;
            }
        }
        break;
    case CellKind::Text:
        if (type == QMetaType::QString) {
            const QString& s = *static_cast<const QString*>(v.constData());
            // A null text stays apart: it is not the empty one.
            if (!s.isNull()) {
                c.entries[size_t(row)] = c.pool->add(s);
                markPresent(c, row);
                return;
            }
        }
        break;
    case CellKind::Variant:
        c.variants[size_t(row)] = v;
        markPresent(c, row);
        return;
    }
    // Reached by each break above: the value does not fit the column's form and is kept whole.
    putOdd(c, row, v);
}

void RowStore::finish()
{
    // Cuts the arrays to the real row count, since shrink_to_fit frees only what lies beyond a
    // vector's size. Rows can still be added later; the next one makes room again.
    if (m_room != m_ids.size())
        sizeColumns(m_ids.size());
    m_ids.shrink_to_fit();
    for (Column& c : m_columns) {
        c.present.shrink_to_fit();
        c.ints.shrink_to_fit();
        c.reals.shrink_to_fit();
        c.bools.shrink_to_fit();
        c.entries.shrink_to_fit();
        c.variants.shrink_to_fit();
        if (c.pool) {
            c.pool->chars.shrink_to_fit();
            c.pool->starts.shrink_to_fit();
        }
    }
}

// --- reading -------------------------------------------------------------------

QVariant RowStore::textValue(const Column& c, int row, bool borrowed) const
{
    const TextPool& pool = *c.pool;
    const quint32 e = c.entries[size_t(row)];
    const quint32 b = pool.starts[e], n = pool.starts[e + 1] - b;
    const QChar* p = reinterpret_cast<const QChar*>(n ? pool.chars.data() + b : kEmpty);
    // A borrowed string points at the pool's characters without copying them, so it is good only
    // until the pool changes.
    return QVariant(borrowed ? QString::fromRawData(p, n) : QString(p, n));
}

QVariant RowStore::value(int row, int col) const
{
    const Column& c = m_columns[size_t(col)];
    if (isNull(row, col))
        return {};
    // Must precede the switch, because an odd cell's array slot is not its value. Testing for an
    // empty map first spares most columns a hash lookup per read.
    if (!c.odd.empty()) {
        auto it = c.odd.find(quint32(row));
        if (it != c.odd.end())
            return it->second;
    }
    switch (c.kind) {
    case CellKind::Integer:
        return QVariant(qlonglong(c.ints[size_t(row)]));
    case CellKind::Real:
        return QVariant(c.reals[size_t(row)]);
    case CellKind::Money:
        // The same division toCents checked when storing, so the double is exactly the one that
        // was given.
        return QVariant(double(c.ints[size_t(row)]) / 100.0);
    case CellKind::Boolean:
        return QVariant(bool(c.bools[size_t(row)]));
    case CellKind::Date:
        return QVariant(dateText(c.ints[size_t(row)]));
    case CellKind::Text:
        return textValue(c, row, false);
    case CellKind::Variant:
        return c.variants[size_t(row)];
    }
    return {};
}

QVariant RowStore::peek(int row, int col) const
{
    const Column& c = m_columns[size_t(col)];
    // Only a pooled text can be lent out; nulls, odd cells and other kinds take the ordinary path.
    if (c.kind == CellKind::Text && !isNull(row, col) && (c.odd.empty() || !c.odd.count(quint32(row))))
        return textValue(c, row, true);
    return value(row, col);
}

bool RowStore::integerAt(int row, int col, qint64& out) const
{
    const Column& c = m_columns[size_t(col)];
    // An odd cell counts as failure here and in the typed reads below, and out is left untouched.
    // A caller that gets false can tell null from odd with isNull, then use value.
    if (c.kind != CellKind::Integer || isNull(row, col) || (!c.odd.empty() && c.odd.count(quint32(row))))
        return false;
    out = c.ints[size_t(row)];
    return true;
}

bool RowStore::realAt(int row, int col, double& out) const
{
    const Column& c = m_columns[size_t(col)];
    if (c.kind != CellKind::Real || isNull(row, col) || (!c.odd.empty() && c.odd.count(quint32(row))))
        return false;
    out = c.reals[size_t(row)];
    return true;
}

bool RowStore::centsAt(int row, int col, qint64& out) const
{
    const Column& c = m_columns[size_t(col)];
    if (c.kind != CellKind::Money || isNull(row, col) || (!c.odd.empty() && c.odd.count(quint32(row))))
        return false;
    out = c.ints[size_t(row)];
    return true;
}

bool RowStore::dateKeyAt(int row, int col, qint64& out) const
{
    const Column& c = m_columns[size_t(col)];
    if (c.kind != CellKind::Date || isNull(row, col) || (!c.odd.empty() && c.odd.count(quint32(row))))
        return false;
    out = c.ints[size_t(row)];
    return true;
}

bool RowStore::dateAt(int row, int col, QDateTime& out) const
{
    qint64 key;
    if (!dateKeyAt(row, col, key))
        return false;
    // The mask drops the kHasTime bit, so a date without a time comes out as midnight. A caller
    // that must tell the two apart needs dateKeyAt.
    const int secs = int(key & (kHasTime - 1));
    out = QDateTime(QDate::fromJulianDay(key >> kDateShift), QTime(secs / 3600, secs / 60 % 60, secs % 60));
    return true;
}

// Equal entries mean equal texts, but different entries do not prove different texts: long texts
// and repeats the cache missed get entries of their own.
int RowStore::textEntry(int row, int col) const
{
    const Column& c = m_columns[size_t(col)];
    if (c.kind != CellKind::Text || isNull(row, col) || (!c.odd.empty() && c.odd.count(quint32(row))))
        return -1;
    return int(c.entries[size_t(row)]);
}

// Zero for a column without a pool. Entries whose cells were since overwritten or removed still
// count, so this is an upper bound on the entries in use.
int RowStore::textEntryCount(int col) const
{
    const Column& c = m_columns[size_t(col)];
    return c.pool ? int(c.pool->starts.size()) - 1 : 0;
}

// The column must be a Text one and the entry between 0 and textEntryCount - 1; neither is
// checked. The view lasts until the pool changes.
QStringView RowStore::entryText(int col, int entry) const
{
    const TextPool& pool = *m_columns[size_t(col)].pool;
    const quint32 b = pool.starts[size_t(entry)], n = pool.starts[size_t(entry) + 1] - b;
    return QStringView(n ? pool.chars.data() + b : kEmpty, qsizetype(n));
}

// --- reshaping -------------------------------------------------------------------

namespace {

template<class T>
void eraseAt(std::vector<T>& v, int row)
{
    if (!v.empty())
        v.erase(v.begin() + row);
}

// Elements are moved out, so an index that came twice in order would find an emptied element the
// second time.
template<class T>
void permuteVector(std::vector<T>& v, const std::vector<size_t>& order)
{
    if (v.empty())
        return;
    std::vector<T> out;
    out.reserve(v.size());
    for (size_t i : order)
        out.push_back(std::move(v[i]));
    v.swap(out);
}

} // namespace

void RowStore::removeRow(int row)
{
    // Without spare room the last word of present is the one holding the last row, which the
    // pop_back below depends on.
    if (m_room != m_ids.size())
        sizeColumns(m_ids.size());
    const int n = rowCount();
    for (Column& c : m_columns) {
        // The bits after the row move down by one.
        for (int r = row; r + 1 < n; ++r) {
            // Works across word borders too: row 63, the top bit of word 0, takes over row 64, the
            // lowest bit of word 1.
            const bool next = c.present[size_t(r + 1) >> 6] >> ((r + 1) & 63) & 1;
            quint64& w = c.present[size_t(r) >> 6];
            w = next ? (w | quint64(1) << (r & 63)) : (w & ~(quint64(1) << (r & 63)));
        }
        // With 65 rows the last one is alone in word 1, so the word goes. Otherwise only the last
        // row's old bit is cleared, keeping bits past the end clear.
        if (((n - 1) & 63) == 0)
            c.present.pop_back();
        else
            c.present[size_t(n - 1) >> 6] &= ~(quint64(1) << ((n - 1) & 63));
        eraseAt(c.ints, row);
        eraseAt(c.reals, row);
        eraseAt(c.bools, row);
        eraseAt(c.entries, row);
        eraseAt(c.variants, row);
        if (!c.odd.empty()) {
            // The map is keyed by row, so keys after the removed row drop by one. Removing row 5
            // turns key 7 into 6, leaves 3 alone and discards 5.
            std::unordered_map<quint32, QVariant> moved;
            for (auto& [r, v] : c.odd)
                if (int(r) != row)
                    moved.emplace(int(r) > row ? r - 1 : r, std::move(v));
            c.odd.swap(moved);
        }
    }
    m_ids.erase(m_ids.begin() + row);
    // The arrays have each lost one element as well, so room and row count agree again.
    m_room = m_ids.size();
}

void RowStore::permute(const std::vector<size_t>& order)
{
    // permuteVector returns as many elements as order has, so arrays with spare room would end up
    // shorter than m_room says.
    if (m_room != m_ids.size())
        sizeColumns(m_ids.size());
    std::vector<size_t> where;
    for (Column& c : m_columns) {
        std::vector<quint64> present(c.present.size(), 0);
        for (size_t i = 0; i < order.size(); ++i)
            if (c.present[order[i] >> 6] >> (order[i] & 63) & 1)
                present[i >> 6] |= quint64(1) << (i & 63);
        c.present.swap(present);
        permuteVector(c.ints, order);
        permuteVector(c.reals, order);
        permuteVector(c.bools, order);
        permuteVector(c.entries, order);
        permuteVector(c.variants, order);
        if (!c.odd.empty()) {
            // The inverse of order, needed because odd cells are found by their old row. For order
            // {2, 0, 1}, where is {1, 2, 0}: old row 2 is now row 0. It is built once, for the
            // first column that has odd cells.
            if (where.empty()) {
                where.resize(order.size());
                for (size_t i = 0; i < order.size(); ++i)
                    where[order[i]] = i;
            }
            std::unordered_map<quint32, QVariant> moved;
            for (auto& [r, v] : c.odd)
                moved.emplace(quint32(where[r]), std::move(v));
            c.odd.swap(moved);
        }
    }
    permuteVector(m_ids, order);
}

void RowStore::append(RowStore&& other)
{
    if (other.isEmpty())
        return;
    // An empty store takes over everything, columns and pools included, without copying cells.
    if (isEmpty()) {
        *this = std::move(other);
        return;
    }
    const int base = rowCount();
    const int n = other.rowCount();
    // All the rows are added first, as nulls, so the arrays have room before the cells are filled
    // column by column.
    for (int i = 0; i < n; ++i)
        appendRow(other.m_ids[size_t(i)]);
    // Columns are matched by position, and c.kind decides which array of o is read, so both stores
    // must have the same kinds in the same order.
    for (size_t k = 0; k < m_columns.size(); ++k) {
        Column& c = m_columns[k];
        Column& o = other.m_columns[k];
        for (int r = 0; r < n; ++r) {
            if (!(o.present[size_t(r) >> 6] >> (r & 63) & 1))
                continue;
            const int at = base + r;
            if (!o.odd.empty()) {
                auto it = o.odd.find(quint32(r));
                if (it != o.odd.end()) {
                    putOdd(c, at, it->second);
                    continue;
                }
            }
            switch (c.kind) {
            case CellKind::Integer:
            case CellKind::Money:
            case CellKind::Date:
                c.ints[size_t(at)] = o.ints[size_t(r)];
                break;
            case CellKind::Real:
                c.reals[size_t(at)] = o.reals[size_t(r)];
                break;
            case CellKind::Boolean:
                c.bools[size_t(at)] = o.bools[size_t(r)];
                break;
            case CellKind::Text: {
                const TextPool& op = *o.pool;
                const quint32 e = o.entries[size_t(r)];
                // Entry numbers mean something only within their own pool, so the text itself is
                // added to this one, where the cache may find it already present.
                c.entries[size_t(at)] = c.pool->add(
                    QStringView(op.chars.data() + op.starts[e], qsizetype(op.starts[e + 1] - op.starts[e])));
                break;
            }
            case CellKind::Variant:
                c.variants[size_t(at)] = std::move(o.variants[size_t(r)]);
                break;
            }
            markPresent(c, at);
        }
    }
    // Leaves the other store without rows or columns; it needs a reset before it can be filled
    // again.
    other.clear();
}

// An estimate from capacities, so spare room counts. Odd cells are charged a flat amount each, and
// memory owned by the variants themselves is not included.
size_t RowStore::bytes() const
{
    size_t b = m_ids.capacity() * sizeof(Bookmark);
    for (const Column& c : m_columns) {
        b += c.present.capacity() * 8 + c.ints.capacity() * 8 + c.reals.capacity() * 8 + c.bools.capacity() +
            c.entries.capacity() * 4 + c.variants.capacity() * sizeof(QVariant) + c.odd.size() * 48;
        if (c.pool)
            b += c.pool->chars.capacity() * 2 + c.pool->starts.capacity() * 4;
    }
    return b;
}

} // namespace kit
