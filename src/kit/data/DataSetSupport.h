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
    ~Stmt() { if (st) sqlite3_finalize(st); }
};

// Field names of "A;B" or "A DESC , B" (directions and brackets dropped).
inline QStringList splitNames(const QString& s)
{
    QStringList out;
    for (QString part : s.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        QStringList words = part.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString name = words.first();
        if (name.startsWith('[') && name.endsWith(']'))
            name = name.mid(1, name.size() - 2);
        out << name;
    }
    return out;
}

} // namespace detail
} // namespace kit
