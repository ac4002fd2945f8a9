#pragma once
// Pieces shared by the units of the data set: not part of the kit's interface.
#include <QRegularExpression>
#include <QStringList>
#include <sqlite3.h>

namespace kit {

void bindVariant(sqlite3_stmt* st, int idx, const QVariant& v);
void bindNamedParams(sqlite3_stmt* st, const QVariantMap& params);

namespace detail {

// A prepared statement finalised when it goes out of scope.
struct Stmt {
    sqlite3_stmt* st = nullptr;
    ~Stmt()
    {
        if (st)
            sqlite3_finalize(st);
    }
};

// Field names of "A;B" or "A DESC , B" (directions and brackets dropped).
// The client-side master filter asks for every row: no regular expressions,
// and the last answer is kept.
inline QStringList splitNames(const QString& s)
{
    thread_local QString lastIn;
    thread_local QStringList lastOut;
    thread_local bool known = false;
    if (known && s == lastIn)
        return lastOut;
    QStringList out;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        int end = i;
        while (end < n && s[end] != QLatin1Char(';') && s[end] != QLatin1Char(','))
            ++end;
        int b = i;
        while (b < end && s[b].isSpace())
            ++b;
        int e = b;
        while (e < end && !s[e].isSpace())
            ++e;
        if (e > b) {
            QString name = s.mid(b, e - b);
            if (name.size() > 1 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
                name = name.mid(1, name.size() - 2);
            out << name;
        }
        i = end + 1;
    }
    lastIn = s;
    lastOut = out;
    known = true;
    return out;
}

} // namespace detail
} // namespace kit
