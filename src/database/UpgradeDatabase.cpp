/*
 * Brings an existing database to the current schema by running one fixed series of steps. A
 * database file is first copied beside itself, and a step that fails then reports where that copy
 * lies; a server runs the steps in a write transaction instead. The steps add a missing column,
 * drop three views and create them again, and rename currencies. PivotView is generated here as a
 * union of selects over other views, with the translated labels written into its text, so running
 * the upgrade again is what changes their language.
 */
#include "database/UpgradeDatabase.h"

#include "database/DatabaseCreator.h"
#include "kit/data/Backup.h"
#include "kit/data/Connection.h"
#include "kit/data/DbError.h"
#include "kit/data/Field.h"
#include "kit/ui/Application.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

void execute(const QString& sql)
{
    QueryField(sql, QString(), true);
}

// The multi-argument arg() fills both markers in one pass, so a percent sign in the first value is
// not taken for a marker. A null field counts as no column, which sends upgradeSteps on to its
// alter statement.
bool hasColumn(const QString& table, const QString& name)
{
    kit::Field* f =
        QueryField(QStringLiteral("select count(*) as n from pragma_table_info(%1) where name = %2;")
                       .arg(SqlQuoted(table), SqlQuoted(name)),
                   QStringLiteral("n"), true);
    return f && f->asInteger() > 0;
}

QString label(const char* key)
{
    return SqlQuoted(TranslateKey(QLatin1String(key)));
}

// expression " as " name, or the bare name where they are the same.
QString column(const QString& expression, const char* name)
{
    const QString n = QLatin1String(name);
    return expression == n ? n : expression + QStringLiteral(" as ") + n;
}

// inCurrency("Summa", 3) gives "iif(ID_Currency=3, Summa, null)": a row fills the column of its
// own currency and leaves the others null. The value goes in last, so nothing in it is read as a
// marker.
QString inCurrency(const QString& value, int currency)
{
    return QStringLiteral("iif(ID_Currency=%1, %2, null)").arg(currency).arg(value);
}

// One select of the union. The strings are SQL expressions, not data: a column name, a quoted
// literal from label(), or the word null where the view has no such column.
struct Branch {
    const char* view;
    QString title, inOut, target, category, name, fio, what, amount, cost, sum, id, object;
};

QString branchSql(const Branch& b)
{
    // UNION ALL matches columns by position, so each branch must give the same columns in this
    // order. A null title becomes "null as Title", while the expression Title stays bare.
    const QStringList columns = {
        column(b.title, "Title"),
        column(b.inOut, "InOut"),
        column(b.target, "Target"),
        column(b.category, "Category"),
        column(b.name, "Name"),
        column(b.fio, "FIO"),
        column(b.what, "What"),
        column(b.amount, "Amount"),
        column(b.cost, "Cost"),
        column(QStringLiteral("Name_Currency"), "Name_Currency"),
        column(inCurrency(b.sum, 2), "SummaDoll"),
        column(inCurrency(b.sum, 3), "SummaEuro"),
        column(inCurrency(b.sum, 4), "SummaUE"),
        column(QStringLiteral("Commited"), "Commited"),
        column(SqlQuoted(QLatin1String(b.view)), "TableName"),
        column(b.id, "ID"),
        // Added after the columns stored layouts and exports know: rubles,
        // and the amount with its currency for every other currency.
        column(inCurrency(b.sum, 1), "SummaRub"),
        column(b.sum, "Summa"),
        column(QStringLiteral("ID_Currency"), "ID_Currency"),
        column(b.object, "ID_Object"),
    };
    return QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
        QLatin1String(b.view) + QStringLiteral(" where Active = '+'");
}

} // namespace

QString PivotViewSql()
{
    const QString null = QStringLiteral("null");
    const QString title = QStringLiteral("Title");
    const QString fio = QStringLiteral("FIO");
    // The material's name ('' when null), then " ," and the mark when there is one.
    const QString material = QStringLiteral("iif(Name_Material is null, '', Name_Material) || "
                                            "iif(Mark_Material is null, '', ' ,' || Mark_Material)");
    const QString incomes = label("TNS_INOUT_INCOMES");
    const QString charges = label("TNS_INOUT_CHARGES");

    // The values follow the member order of Branch. Nearly all are strings, so two swapped ones
    // compile and only show up as wrong columns. Where a view names a column differently,
    // branchSql renames it: IObject becomes "IObject as ID_Object".
    const Branch branches[] = {
        {"WorkView", title, incomes, label("TNS_TARGET_WORK"), label("TNS_CATEGORY_WORK_PAMENTS"),
         QStringLiteral("Name_Work"), null, QStringLiteral("UnitWhat"), QStringLiteral("Units"),
         QStringLiteral("UnitPrice"), QStringLiteral("Summa"), QStringLiteral("ID_Work"),
         QStringLiteral("ID_Object")},
        {"SupplyView", null, charges, label("TNS_TARGET_MATERIAL"), label("TNS_CATEGORY_MATERIAL_SUPPLY"),
         material, null, QStringLiteral("Unit"), QStringLiteral("Amount"), QStringLiteral("UnitPrice"),
         QStringLiteral("Summa"), QStringLiteral("ID_Supply"), null},
        {"RasMatView", title, incomes, label("TNS_TARGET_MATERIAL"),
         label("TNS_CATEGORY_MATERIAL_DISTRIBUTION"), material, null, QStringLiteral("Unit"),
         QStringLiteral("Amount"), QStringLiteral("UnitPrice"), QStringLiteral("Summa"),
         QStringLiteral("ID_RasMat"), QStringLiteral("ID_Object")},
        {"WorkPersonView", title, charges, label("TNS_TARGET_WORK"), label("TNS_CATEGORY_PERSONAL_PAYMENTS"),
         QStringLiteral("Name_Work"), fio, QStringLiteral("UnitWhat"), QStringLiteral("Amount"),
         QStringLiteral("Cost"), QStringLiteral("Summa"), QStringLiteral("ID_WorkPerson"),
         QStringLiteral("ID_Object")},
        {"PayView", null, charges, label("TNS_TARGET_OTHERS"), label("TNS_CATEGORY_PAYMENTS"),
         QStringLiteral("Name_Pay"), fio, null, null, QStringLiteral("Value_Pay"),
         QStringLiteral("Value_Pay"), QStringLiteral("ID_Pay"), null},
        {"IncomView", null, incomes, label("TNS_TARGET_INCOME"), label("TNS_CATEGORY_MONEY"),
         QStringLiteral("Name_Incom"), fio, null, null, QStringLiteral("Value_Incom"),
         QStringLiteral("Value_Incom"), QStringLiteral("ID_Incom"), QStringLiteral("IObject")},
    };
    QStringList parts;
    for (const Branch& b : branches)
        parts << branchSql(b);
    // A plain create fails while the view exists, so upgradeSteps has to drop it first.
    return QStringLiteral("create view PivotView as select * from (") +
        parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(");");
}

// For firm.db, version 2.2 and a given day the result is firm-2.2-DAY.db in the same folder, with
// the day as year-month-day. If that exists, firm-2.2-DAY-2.db is tried, then -3 and so on. Only a
// free name is looked for; no file is made.
QString UpgradeCopyPath(const QString& databasePath, const QString& oldVersion, const QDate& date)
{
    const QFileInfo db(databasePath);
    QString version = oldVersion.trimmed();
    // The version is a file name part here: nothing that names a folder.
    for (QChar& c : version)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    if (version.isEmpty())
        version = QStringLiteral("0");
    const QString stem =
        db.completeBaseName() + QLatin1Char('-') + version + QLatin1Char('-') + date.toString(Qt::ISODate);
    QString name = db.dir().filePath(stem + QStringLiteral(".db"));
    // An earlier upgrade of the day keeps its copy.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = db.dir().filePath(stem + QStringLiteral("-%1.db").arg(n));
    return name;
}

namespace {

// The copy of the database as it was, next to it; its path, or empty when
// the database is no file of its own.
QString copyBeforeUpgrade()
{
    kit::Connection* c = MainConnection();
    if (!c)
        c = kit::Connection::defaultConnection();
    // A server's upgrade runs in one transaction instead: its schema changes
    // roll back with the rest.
    if (!c || c->databaseName().isEmpty() || c->databaseName() == QLatin1String(":memory:") || c->isServer())
        return QString();
    const QString target = UpgradeCopyPath(c->databaseName(), DatabaseVersion, QDate::currentDate());
    try {
        kit::Backup::copy(*c, target);
    } catch (const kit::DbBusyError&) {
        throw;
    } catch (const std::exception& e) {
        // Nothing is changed without the copy to go back to.
        throw kit::DbError(
            TranslateFormat(QStringLiteral("TNS_UPGRADE_NO_COPY"), {QDir::toNativeSeparators(target)}) +
            QStringLiteral("\n\n") + QString::fromUtf8(e.what()));
    }
    return target;
}

// The order matters: the old views go before the new ones are created. Each step must bear
// repeating on a database already upgraded, as nothing records which steps have run.
void upgradeSteps()
{
    // The column of object paths came with 2.2.
    if (!hasColumn(QStringLiteral("ObjectTree"), QStringLiteral("Path")))
        execute(QStringLiteral("alter table ObjectTree add column Path varchar(255) null;"));

    kit::Connection* db = MainConnection() ? MainConnection() : kit::Connection::defaultConnection();
    for (const char* view : {"PivotView", "PivotRasMat", "PayReport"}) {
        const QString name = QLatin1String(view);
        try {
            execute(QStringLiteral("drop view if exists %1;").arg(name));
        } catch (...) {
            // The new view's statement below reports what is really wrong.
            kit::logException(QStringLiteral("upgrade: dropping ") + name);
        }
        // A drop the rights refused (said once) would only be refused again.
        if (db && !db->columnNames(name).isEmpty())
            break;
    }
    execute(PivotViewSql());
    // The money views gained the ruble column with 2.3.
    for (const char* view : {"PivotRasMat", "PayReport"})
        execute(SchemaViewSql(QLatin1String(view)) + QLatin1Char(';'));

    // The same numbers select the SummaDoll, SummaEuro and SummaUE columns in branchSql. Currency
    // 1 keeps its stored name.
    const struct {
        int id;
        const char* key;
    } currencies[] = {{2, "TNS_DOLL"}, {3, "TNS_EURO"}, {4, "TNS_UE"}};
    // arg() applies only to the last piece of text, so a percent sign in a translated name does no
    // harm.
    for (const auto& c : currencies)
        execute(QStringLiteral("update [Currency] set Name_Currency = ") + label(c.key) +
                QStringLiteral(" where ID_Currency = %1;").arg(c.id));
}

} // namespace

void UpgradeDatabase()
{
    // Set before anything can fail, so it is true after a failed upgrade as well.
    DatabaseUpgraded = true;
    // Outside the try below: when the copy fails, its own message reaches the caller and no step
    // has run.
    const QString copy = copyBeforeUpgrade();
    kit::Connection* c = MainConnection() ? MainConnection() : kit::Connection::defaultConnection();
    // copyBeforeUpgrade returns no path for a server, so there is no copy to name if this throws.
    if (c && c->isServer()) {
        c->writeTransaction(upgradeSteps);
        return;
    }
    try {
        upgradeSteps();
    } catch (const kit::DbError& e) {
        if (copy.isEmpty())
            throw;
        // This branch opens no transaction of its own, so the user is told which file holds the
        // database as it was.
        throw kit::DbError(
            e.message() + QStringLiteral("\n\n") +
            TranslateFormat(QStringLiteral("TNS_UPGRADE_COPY_KEPT"), {QDir::toNativeSeparators(copy)}));
    }
}
