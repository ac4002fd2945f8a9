/*
 * Wraps message boxes, short SQL statements and walks over data sets for the program's windows.
 * The statements run through one shared query: each call closes it and replaces its text, so a
 * result has to be read before the next such call. The counting routines feed the warning texts
 * shown before a deletion, some of which delete the dependent rows as well. The data set helpers
 * work on the caller's own set and keep its controls quiet while they move through it.
 */
#include "shared/Functions.h"

#include "kit/data/DataSet.h"
#include "kit/data/DbError.h"
#include "kit/data/Field.h"
#include "kit/data/Money.h"
#include "kit/data/TextCompare.h"
#include "kit/ui/Application.h"
#include "kit/ui/DialogService.h"
#include "kit/ui/WaitCursor.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

namespace {

kit::Query& sharedQuery()
{
    kit::Query* q = SharedQuery();
    if (!q)
        throw kit::DbError(QStringLiteral("The shared query is not set up."));
    return *q;
}

// Controls of a data set stay quiet while it is walked.
class ControlsDisabled {
public:
    // The pointer is used unchecked, so callers test for null first. The destructor switches the
    // controls back on even when the walk ends in an exception.
    explicit ControlsDisabled(kit::DataSet* ds)
        : m_ds(ds)
    {
        m_ds->disableControls();
    }
    ~ControlsDisabled() { m_ds->enableControls(); }

private:
    kit::DataSet* m_ds;
};

QString countLine(const QString& key, int n)
{
    return TranslateFormat(key, {n}) + QLatin1Char('\r');
}

} // namespace

// --- messages -----------------------------------------------------------------------

int AppMessageBox(const QString& text, const QString& caption, int flags)
{
    return kit::DialogService::instance()->messageBox(text, caption, flags);
}

int ShowError(const QString& text)
{
    return AppMessageBox(text, TranslateKey(QStringLiteral("TNS_ERROR")), kit::MB_OK | kit::MB_ICONERROR);
}

int ShowWarning(const QString& text)
{
    return AppMessageBox(text, TranslateKey(QStringLiteral("TNS_WARNING")), kit::MB_OK | kit::MB_ICONWARNING);
}

int ShowInfo(const QString& text)
{
    return AppMessageBox(text, TranslateKey(QStringLiteral("TNS_INFO")),
                         kit::MB_OK | kit::MB_ICONINFORMATION);
}

// --- the shared query -------------------------------------------------------------

kit::Field* QueryField(const QString& sql, const QString& fieldName, bool withCheck)
{
    // The query is closed before its text changes, which ends any result an earlier caller still
    // holds a field of.
    kit::Query& q = sharedQuery();
    q.close();
    q.clearSql();
    q.addSql(sql);
    if (!fieldName.isEmpty()) {
        if (withCheck) {
            q.open();
        } else {
            // Lives just for this block, so the next statement goes through the rights hook again.
            kit::ChecksSuspended plain(q);
            q.open();
        }
        return q.fieldByName(fieldName);
    }
    if (withCheck) {
        q.execSQL();
    } else {
        kit::ChecksSuspended plain(q);
        q.execSQL();
    }
    return nullptr;
}

// Table and column go into the text as they are and must be plain identifiers. For Works, IObject
// and 5 the condition reads "Works.IObject = 5".
QString CountRowsSql(const QString& table, const QString& column, int number)
{
    return QStringLiteral(" SELECT count(*) as [count]  FROM ") + table + QStringLiteral(" WHERE ") + table +
        QLatin1Char('.') + column + QStringLiteral(" = ") + QString::number(number) + QStringLiteral(" ;");
}

int CountRows(const QString& table, const QString& column, int number)
{
    kit::Query& q = sharedQuery();
    q.close();
    q.clearSql();
    q.addSql(CountRowsSql(table, column, number));
    q.open();
    // Stays -1 unless the query is open, which keeps "not counted" apart from a true count of 0.
    // The number is copied out before close() ends the result.
    int result = -1;
    if (q.isActive())
        result = int(q.fieldByName(QStringLiteral("count"))->asInteger());
    q.close();
    return result;
}

int MaxValue(const QString& table, const QString& column)
{
    kit::Field* f = QueryField(QStringLiteral("select max( ") + column + QStringLiteral(" ) as m from ") +
                                   table + QLatin1Char(';'),
                               QStringLiteral("m"), true);
    return int(f->asInteger());
}

// The column also serves as the name of the result field, so it has to be a plain column name, not
// an expression. The shared query is left open at the end.
QStringList DistinctValues(const QString& table, const QString& column)
{
    kit::WaitCursor wait;
    QStringList values;
    // In the user's alphabet, letter case ignored; of the spellings of one
    // value the first in code-point order is listed, so the list is the
    // same on every run.
    kit::Field* f = QueryField(
        FormatText(QStringLiteral("select distinct %s from %s where %s is not null order by %s;"),
                   {column, table, column, kit::text::collate(column) + QStringLiteral(", ") + column}),
        column, false);
    // The field belongs to the shared query and follows its current row, so f is read anew after
    // each next().
    kit::DataSet* q = f->dataSet();
    for (q->first(); !q->eof(); q->next()) {
        const QString v = f->asString();
        // Equal texts are neighbours in this order; of their spellings the
        // first in code-point order stays, whatever the engine puts first.
        if (!values.isEmpty() && kit::text::equal(values.last(), v)) {
            // distinct still returns "Bolt" and "bolt" as two rows. Whichever comes first, "Bolt"
            // is kept, since "B" precedes "b" in code-point order.
            if (v < values.last())
                values.last() = v;
            continue;
        }
        // Tested after the spellings are merged, so the 100th value can still take a better
        // spelling before a different value ends the loop.
        if (values.size() == 100)
            break;
        values << v;
    }
    return values;
}

// Runs without the rights hook, as the false passed to QueryField shows; a caller that needs the
// check makes it beforehand.
void DeleteWhere(const QString& table, const QString& column, int number)
{
    QueryField(FormatText(QStringLiteral("delete from %s where %s = %d;"), {table, column, number}),
               QString(), false);
}

QString ObjectDependentsText(int objectId)
{
    QString text;
    const struct {
        const char* table;
        const char* key;
    } counts[] = {{"Works", "TNS_MESSAGE_OBJECT_DEL"},
                  {"RasMat", "TNS_MESSAGE_RASMAT_DEL"},
                  {"Defects", "TNS_MESSAGE_DEFECT_DEL"}};
    // The tables share the key column IObject. With 3 works, no RasMat rows and 2 defects the text
    // has two lines; a count of 0 or -1 adds none.
    for (const auto& c : counts) {
        const int n = CountRows(QLatin1String(c.table), QStringLiteral("IObject"), objectId);
        if (n > 0)
            text += countLine(QLatin1String(c.key), n);
    }
    return text;
}

// Counts before deleting, so the text tells how many rows there were. With deleteToo the delete
// runs whatever the count was, and the returned line then describes rows already removed.
static QString dependentsText(const QString& table, const QString& column, int id, const QString& key,
                              bool deleteToo)
{
    QString text;
    const int n = CountRows(table, column, id);
    if (n > 0)
        text = countLine(key, n);
    if (deleteToo)
        DeleteWhere(table, column, id);
    return text;
}

QString WorkDependentsText(int workId, bool deleteToo)
{
    return dependentsText(QStringLiteral("WorkPerson"), QStringLiteral("IWork"), workId,
                          QStringLiteral("TNS_MESSAGE_WORKPERSON_DEL"), deleteToo);
}

QString SupplyDependentsText(int supplyId, bool deleteToo)
{
    return dependentsText(QStringLiteral("RasMat"), QStringLiteral("ISupply"), supplyId,
                          QStringLiteral("TNS_SUPPLY_DEL_RASMAT"), deleteToo);
}

QString MaterialDependentsText(int materialId)
{
    // A material that supplies still name cannot go: the supplies would lose it.
    const int n = CountRows(QStringLiteral("Supply"), QStringLiteral("IMaterial"), materialId);
    // Both 0 and -1 give the empty text, which callers read as nothing depending on the material.
    if (n <= 0)
        return QString();
    return TranslateFormat(QStringLiteral("TNS_MATERIAL_DEL_SUPPLY"), {n}) + QLatin1Char('\r');
}

// --- data set helpers ---------------------------------------------------------------

qint64 SumColumnCents(kit::DataSet* ds, const QString& fieldName)
{
    if (!ds || !ds->isActive())
        throw kit::DbError(QStringLiteral("Dataset no t active for sum."));
    kit::WaitCursor wait;
    // The walk ends past the last row, so the starting place is remembered here and restored while
    // the controls are still off; they never show the rows in between.
    const kit::Bookmark here = ds->bookmark();
    kit::Money sum;
    {
        ControlsDisabled quiet(ds);
        kit::Field* f = ds->fieldByName(fieldName);
        // Each value rounded as a money field stores it, whatever the column's type.
        for (ds->first(); !ds->eof(); ds->next())
            sum += kit::Money::fromDouble(kit::format::roundMoney(f->asFloat()));
        // An empty set may give no usable bookmark, hence both tests before the jump.
        if (here && ds->bookmarkValid(here))
            ds->gotoBookmark(here);
    }
    return sum.cents();
}

double SumColumn(kit::DataSet* ds, const QString& fieldName)
{
    // Money is built from whole cents: 123450 becomes 1234.50. The sum turns into a double only
    // here, after the adding is done.
    return kit::Money(SumColumnCents(ds, fieldName)).toDouble();
}

QString SumColumnText(kit::DataSet* ds, const QString& fieldName)
{
    return kit::Money(SumColumnCents(ds, fieldName)).toReportText();
}

void RefreshKeepPosition(kit::DataSet* ds, bool goLast)
{
    if (!ds || !ds->isActive())
        return;
    kit::WaitCursor wait;
    // A row number, not a bookmark, is kept across the reopening. If rows were added or removed
    // above it, the same number may now be a different record.
    const int row = ds->recNo();
    ControlsDisabled quiet(ds);
    try {
        ds->close();
        ds->open();
    } catch (...) {
        // The caller goes on (its own change is done), but a list the reopen
        // left closed shows no rows: the user is told why, not left with an
        // empty grid. A refused right says nothing.
        kit::logException(QStringLiteral("refresh of %1").arg(ds->objectName()));
        // Neither this call nor the log call is handed the exception, so both belong inside the
        // handler, where it is still the current one.
        kit::handleException();
    }
    // After a failed reopening there is no row to move to.
    if (!ds->isActive())
        return;
    if (goLast) {
        ds->last();
    } else {
        ds->first();
        // Row numbers start at 1: for row 5 the set goes to the first row and then 4 further.
        if (row > 1)
            ds->moveBy(row - 1);
    }
}

// --- others -----------------------------------------------------------------------------

QString GetVersionString()
{
#ifdef TERVANE_VERSION
    // The macro has to expand to a quoted string, because QStringLiteral accepts nothing but a
    // literal.
    return QStringLiteral(TERVANE_VERSION);
#else
    return QStringLiteral("No version");
#endif
}

// Unlike a bare ?:, both texts are evaluated before the call, so an argument that runs a query
// does so whichever is chosen.
QString IfElseText(bool condition, const QString& a, const QString& b)
{
    return condition ? a : b;
}

QString SqlQuoted(const QString& text)
{
    QString s = text;
    // Inner quotes are doubled before the outer ones are added, or those would be doubled too:
    // it's becomes 'it''s'. An empty text gives a pair of quotes.
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}
