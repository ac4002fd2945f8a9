/*
 * Reads and writes SQLite through its C interface and adds up money without floating-point error.
 * A SqliteDb owns the connection, and each Statement refers back to it for error texts, so the
 * connection object must outlive its statements. Values go in through bind, step moves to a row,
 * and the column readers are valid until the next step or reset. numberText gives a stored number
 * as text that Amount::parse can turn into whole units, which add then sums.
 */
#include "database/DatabaseCopySupport.h"

#include "kit/data/Connection.h"
#include "kit/data/DbError.h"

#include <QFile>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>

namespace dbcopy {

using kit::DbError;

// --- SQLite -----------------------------------------------------------------------------

void SqliteDb::open(const QString& path, int flags)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. Its message has to be copied
        // before close() frees it.
        const QString message = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        close();
        throw DbError(message);
    }
    sqlite3_busy_timeout(m_db, kit::Connection::DefaultBusyWaitMs);
}

void SqliteDb::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqliteDb::exec(const QString& sql) const
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return;
    const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
    // SQLite allocated this buffer, so it goes back to SQLite, after the text has been copied.
    sqlite3_free(message);
    throw DbError(text);
}

QString SqliteDb::error() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

Statement::Statement(const SqliteDb& db, const QString& sql)
    : m_db(db)
{
    // Only the first statement in sql is compiled. On failure SQLite leaves m_s null, so nothing
    // leaks although the destructor does not run after a throw.
    if (sqlite3_prepare_v2(db.get(), sql.toUtf8().constData(), -1, &m_s, nullptr) != SQLITE_OK)
        throw DbError(db.error());
}

Statement::~Statement()
{
    sqlite3_finalize(m_s);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_s);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DbError(m_db.error());
}

void Statement::reset()
{
    // A reset alone keeps the old bindings, so a value left unbound would carry over from the
    // previous row.
    sqlite3_reset(m_s);
    sqlite3_clear_bindings(m_s);
}

void Statement::bind(int i, const QString& text)
{
    const QByteArray b = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, since b is gone on return. Parameters count
    // from 1, columns from 0.
    sqlite3_bind_text(m_s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int i, qint64 value)
{
    sqlite3_bind_int64(m_s, i, value);
}

qint64 Statement::integer(int i) const
{
    return sqlite3_column_int64(m_s, i);
}

QString Statement::text(int i) const
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_s, i)),
                             sqlite3_column_bytes(m_s, i));
}

bool Statement::isNull(int i) const
{
    // Ask before reading the column as text: after a type conversion SQLite no longer defines the
    // reported type.
    return sqlite3_column_type(m_s, i) == SQLITE_NULL;
}

QByteArray columnBytes(sqlite3_stmt* s, int i)
{
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return QByteArray(p, sqlite3_column_bytes(s, i));
}

QByteArray numberText(sqlite3_stmt* s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QByteArray::number(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT: {
        // The longest shortest-form double takes 24 characters, so 32 suffice. No terminator is
        // written; the length comes from the end pointer.
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, sqlite3_column_double(s, i)).ptr;
        return QByteArray(text, end - text);
    }
    default:
        return columnBytes(s, i);
    }
}

// --- money -------------------------------------------------------------------------------

namespace {

// The caller passes at most 18 digits, which fit a qint64.
qint64 digitsValue(const char* p, qsizetype n)
{
    qint64 v = 0;
    for (qsizetype i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

} // namespace

std::optional<Amount> Amount::parse(QByteArrayView text, int scale)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    QVarLengthArray<char, 64> digits;
    qsizetype point = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits.append(c);
        else if (c == '.' && point < 0)
            point = digits.size();
        else
            break;
    }
    if (digits.isEmpty())
        return std::nullopt;
    if (point < 0)
        point = digits.size();
    int exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        bool ok = false;
        exponent = text.sliced(i + 1).toInt(&ok);
        if (!ok || exponent > 400 || exponent < -400)
            return std::nullopt;
        i = text.size();
    }
    if (i != text.size())
        return std::nullopt;
    // The amount in units is the first `whole` digits (zeros past the
    // last); the one after them rounds it.
    const qsizetype whole = point + exponent + scale;
    // Taken before the padding below. "12.345" at scale 2 has whole = 4, so 1234 is kept and the 5
    // rounds it to 1235.
    const char next = whole >= 0 && whole < digits.size() ? digits[whole] : '0';
    qsizetype lead = 0;
    while (lead < whole && lead < digits.size() && digits[lead] == '0')
        ++lead;
    // Two halves of 18 digits are all an Amount takes here; leading zeros do not count.
    if (whole - lead > 36)
        return std::nullopt;
    while (digits.size() < whole)
        digits.append('0');
    Amount a;
    if (whole > lead) {
        const qsizetype split = std::max(lead, whole - 18);
        a.m_high = digitsValue(digits.data() + lead, split - lead);
        a.m_low = digitsValue(digits.data() + split, whole - split);
    }
    // Rounding works on the magnitude and the sign follows, so -0.125 at scale 2 becomes -13
    // units.
    if (next >= '5') {
        Amount one;
        one.m_low = 1;
        a.add(one);
    }
    return negative ? a.negated() : a;
}

void Amount::add(const Amount& o)
{
    m_low += o.m_low;
    m_high += o.m_high;
    // Both lows are below 10^18, so the sum fits a qint64 and one carry is enough, for negative
    // amounts too.
    if (m_low >= kBase) {
        m_low -= kBase;
        ++m_high;
    }
}

Amount Amount::negated() const
{
    Amount a;
    if (m_low == 0) {
        a.m_high = -m_high;
    } else {
        // Low must stay non-negative, so 5 units negate to high -1, low 10^18 - 5. This single
        // form per value lets == compare the fields.
        a.m_high = -m_high - 1;
        a.m_low = kBase - m_low;
    }
    return a;
}

QString Amount::toString(int scale) const
{
    const bool negative = m_high < 0;
    const Amount m = negative ? negated() : *this;
    QString digits = m.m_high ? QString::number(m.m_high) + QString::number(m.m_low).rightJustified(18, u'0')
                              : QString::number(m.m_low);
    if (scale > 0) {
        // Keeps a digit before the point: 5 units at scale 2 become "005", then "0.05".
        digits = digits.rightJustified(scale + 1, u'0');
        digits.insert(digits.size() - scale, u'.');
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

} // namespace dbcopy
