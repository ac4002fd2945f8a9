#pragma once
// The routines every window uses: message boxes, single statements through
// the shared query, counts and sums, refresh keeping the row, the version.

#include <QString>
#include <QStringList>

namespace kit {
class DataSet;
class Field;
} // namespace kit

// --- messages (through the dialog service) -------------------------------------
int AppMessageBox(const QString& text, const QString& caption, int flags);
int ShowError(const QString& text);   // caption TNS_ERROR, error icon, OK
int ShowWarning(const QString& text); // caption TNS_WARNING, warning icon, OK
int ShowInfo(const QString& text);    // caption TNS_INFO, information icon, OK

// --- the shared query ---------------------------------------------------------------
// Replaces the shared query's text by sql. With a field name: opens it and
// returns that field (valid until the next routine that uses the shared
// query); without: executes it and returns null. withCheck: through the
// query's rights hook (a refused open raises kit::Abort, a refused execute
// does nothing); otherwise the hook is left out for this one statement.
// Engine errors propagate unchanged.
kit::Field* QueryField(const QString& sql, const QString& fieldName, bool withCheck);

// Rows of table whose column equals number; -1 when the query did not open.
int CountRows(const QString& table, const QString& column, int number);
// The statement CountRows runs.
QString CountRowsSql(const QString& table, const QString& column, int number);
// The column's largest value; 0 for an empty table.
int MaxValue(const QString& table, const QString& column);
// At most 100 distinct non-null values, ascending; duplicates that differ
// only in letter case (Cyrillic too) are left out.
QStringList DistinctValues(const QString& table, const QString& column);
void DeleteWhere(const QString& table, const QString& column, int number);

// Warnings before a deletion: one line per kind of dependent row, each line
// ending with "\r"; empty when nothing depends on the record.
QString ObjectDependentsText(int objectId);
QString WorkDependentsText(int workId, bool deleteToo);
QString SupplyDependentsText(int supplyId, bool deleteToo);
QString MaterialDependentsText(int materialId);

// --- data set helpers -----------------------------------------------------------------
// The sum of the field over all rows, exact to the cent (each value rounded to
// cents, the cents added as integers). A closed data set raises
// "Dataset no t active for sum.".
double SumColumn(kit::DataSet* dataSet, const QString& fieldName);
qint64 SumColumnCents(kit::DataSet* dataSet, const QString& fieldName);
// SumColumn with two decimals and a "." ("1234.50"); "" when the sum is zero.
QString SumColumnText(kit::DataSet* dataSet, const QString& fieldName);
// Reopens an open data set and goes back to the same row number (or the last
// row, when there are fewer now), or to the last row with goLast. An error of
// the reopening does not reach the caller: it is shown in the standard error
// box and written to the log.
void RefreshKeepPosition(kit::DataSet* dataSet, bool goLast);

// --- others -------------------------------------------------------------------------
// The version compiled into the program ("2.3").
QString GetVersionString();
QString IfElseText(bool condition, const QString& a, const QString& b);
// text as an SQL string literal: in single quotes, inner quotes doubled.
QString SqlQuoted(const QString& text);
