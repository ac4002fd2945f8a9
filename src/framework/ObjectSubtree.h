#pragma once
// "An object and the objects below it", selected by the tree's keys. Paths
// are texts for the eye: two objects may show the same one ("A/B" beside
// "A" > "B"), and a title may hold anything a pattern would read as its own.

#include <QList>
#include <QString>

namespace kit {
class Connection;
}

// A subquery giving the ID of the object whose key is bound as `param` and
// the IDs of every object below it, walking OwnerID down the tree. A tree
// with a loop in it still ends: each object is taken once.
//     "select ID from ObjectTree where ID in " + ObjectSubtreeSql()
// with the key bound as "id".
QString ObjectSubtreeSql(const QString& param = QStringLiteral("id"));

// "column in (subtree)": the condition for the rows whose object column
// `column` names that object or one below it, in one statement. Each row
// costs a look-up in the walk's result; SQLite cannot carry such a condition
// into the branches of a union view (PivotView) to use their indexes: there
// take the keys first (below).
QString InObjectSubtreeSql(const QString& column, const QString& param = QStringLiteral("id"));

// The keys of the object `id` and of every object below it, ascending; none
// when no object has that key.
QList<qint64> ReadObjectSubtree(kit::Connection& connection, qint64 id);

// "column in (k1, k2, ...)" for keys read from the database (numbers, never
// text from a user); a condition no row meets for no keys. SQLite carries a
// list into every branch of a union view and uses the branches' indexes.
QString InKeysSql(const QString& column, const QList<qint64>& keys);
