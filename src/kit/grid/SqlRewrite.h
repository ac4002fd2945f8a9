#pragma once
#include <QString>
#include <QStringList>

namespace kit {

class DataSet;

// Rewrites of a list's statement text by the filter row and the sorts.
namespace sql {

// Lines of a statement; "\r\n", "\r" and "\n" all break lines.
QStringList splitLines(const QString& text);
// The first line break used in text ("\n" when there is none).
QString lineBreakOf(const QString& text);

// The filter marker rule: the first line whose first three characters are
// "1=1" (any letter case) and every line after it become the line
// "1=1 and " + condition (just "1=1" when condition is empty) and a closing
// ";". Lines before the marker stay. Without a marker line the lines come
// back unchanged and *found is false.
QStringList applyFilter(const QStringList& lines, const QString& condition, bool* found = nullptr);

// The kit's own SQL sort: the line that begins with "ORDER BY" becomes
// "ORDER BY " + order (its ";" kept); with no such line the clause goes in as
// a line of its own before the statement's closing ";". An empty order removes
// the clause.
QStringList applyOrderBy(const QStringList& lines, const QString& order);

// The title-click sort of queries: in text, a clause from "order by" up to
// (not including) the first ";" is deleted; then, with a non-empty order,
// " order by " + order goes in before the first ";". Only the statement's own
// level counts: a word inside a string literal, a bracketed name or brackets
// is never taken for the clause, and neither is a ";" inside a literal.
QString replaceOrderClause(const QString& text, const QString& order);

// Index of the first ";" outside literals, names and comments; -1 when none.
int statementEnd(const QString& text);

// The lines of a data set's statement (a Query's SQL lines, else the command
// text), and setting them back (a Query gets lines, a plain data set its
// command text with its own line break).
QStringList linesOf(const DataSet& ds);
void setLines(DataSet& ds, const QStringList& lines);

} // namespace sql
} // namespace kit
