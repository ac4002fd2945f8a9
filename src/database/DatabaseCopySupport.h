#pragma once
// What the database copy is built from: a small hold on SQLite's own
// interface (the copy needs each value's storage class, which no data set
// keeps), and money added up exactly.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace dbcopy {

// One SQLite connection; failures throw kit::DbError with the engine's text.
class SqliteDb {
public:
    SqliteDb() = default;
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;
    ~SqliteDb() { close(); }

    // flags: sqlite3_open_v2's. Waits for another program's lock as the
    // program does.
    void open(const QString& path, int flags);
    // Rolls back what is not committed.
    void close();
    sqlite3* get() const { return m_db; }
    // Statements separated by ";".
    void exec(const QString& sql) const;
    QString error() const;

private:
    sqlite3* m_db = nullptr;
};

class Statement {
public:
    Statement(const SqliteDb& db, const QString& sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // true: a row is there.
    bool step();
    // For the next row: no values bound.
    void reset();
    void bind(int i, const QString& text);
    void bind(int i, qint64 value);
    sqlite3_stmt* get() const { return m_s; }
    qint64 integer(int i) const;
    QString text(int i) const;
    bool isNull(int i) const;

private:
    const SqliteDb& m_db;
    sqlite3_stmt* m_s = nullptr;
};

// A column's value as its text bytes (UTF-8).
QByteArray columnBytes(sqlite3_stmt* s, int i);
// A stored number as text: whole numbers as they are, floats in the
// shortest form that reads back the same (SQLite's own text keeps only 15
// digits); anything else as it is stored.
QByteArray numberText(sqlite3_stmt* s, int i);

// An exact amount in units of a column's last digit (cents), for any number
// of rows: high * 10^18 + low, 0 <= low < 10^18.
class Amount {
public:
    // Decimal text as both engines write it ("12.5", "-0.30000000000000004",
    // "1e+20"), rounded to `scale` digits half away from zero, as the server
    // rounds a value into numeric(p,s); nothing when it is no number or has
    // more than 36 digits.
    static std::optional<Amount> parse(QByteArrayView text, int scale);

    void add(const Amount& o);
    bool operator==(const Amount& o) const { return m_high == o.m_high && m_low == o.m_low; }
    // With `scale` digits after the point: "-5.25".
    QString toString(int scale) const;

private:
    static constexpr qint64 kBase = 1000000000000000000LL;
    Amount negated() const;
    qint64 m_high = 0;
    qint64 m_low = 0;
};

} // namespace dbcopy
