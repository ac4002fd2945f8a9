/*
 * Builds and runs the insert statements for test rows. insert() is the base: it turns a map into
 * columns and numbered parameters, runs the statement and returns the connection's last insert id.
 * The helpers for single kinds of row add their defaults and let the caller's `more` win over
 * them, while object() and the role helpers also make the parents or rights rows that go with the
 * main row. The connection is held by reference and must outlive this object.
 */
#include "support/TestRows.h"

#include "access/ui/Login.h"
#include "kit/data/Connection.h"

namespace {

// Column names come from the test itself, never from data, so they are
// written into the statement; the values are bound.
QString insertSql(const QString& table, const QStringList& columns)
{
    QStringList names;
    QStringList params;
    // Parameters are numbered instead of named after the columns: table Works with the columns
    // Active and IObject gives "insert into Works (Active, IObject) values (:p0, :p1);".
    for (int i = 0; i < columns.size(); ++i) {
        names << columns[i];
        params << QStringLiteral(":p%1").arg(i);
    }
    return QStringLiteral("insert into %1 (%2) values (%3);")
        .arg(table, names.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

QVariantMap merged(QVariantMap base, const QVariantMap& more)
{
    // insert() on a map replaces the value of a key already there, so an entry in more overrides
    // the default of the same name.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

} // namespace

qint64 TestRows::insert(const QString& table, const QVariantMap& values)
{
    // keys() comes sorted, and the same list feeds both the statement and the parameters, so p0 is
    // the value of the first column in both.
    const QStringList columns = values.keys();
    QVariantMap params;
    for (int i = 0; i < columns.size(); ++i)
        params.insert(QStringLiteral("p%1").arg(i), values.value(columns[i]));
    m_conn.exec(insertSql(table, columns), params);
    return m_conn.lastInsertId();
}

void TestRows::insertRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    const QString sql = insertSql(table, columns);
    for (const QVariantList& row : rows) {
        QVariantMap params;
        // value(i) gives an invalid QVariant for a row shorter than the column list; values beyond
        // the last column are ignored.
        for (int i = 0; i < columns.size(); ++i)
            params.insert(QStringLiteral("p%1").arg(i), row.value(i));
        m_conn.exec(sql, params);
    }
}

int TestRows::object(const QString& path, const QVariantMap& more)
{
    // On an empty table "house/flat 1" first inserts "house" under owner 0 with the Path "house",
    // then "flat 1" under the new ID with the Path "house/flat 1". A second call for "house/flat
    // 2" finds "house" and reuses it.
    const QStringList levels = path.split(QLatin1Char('/'));
    int owner = 0;
    QString soFar;
    for (int i = 0; i < levels.size(); ++i) {
        soFar = i == 0 ? levels[i] : soFar + QLatin1Char('/') + levels[i];
        const bool last = i == levels.size() - 1;
        // Only the levels above the last are looked up. The last one is inserted in every call, so
        // the same path given twice makes two objects with the same title under one owner.
        if (!last) {
            const QVariant found =
                m_conn.scalar(QStringLiteral("select ID from ObjectTree where OwnerID = :o and Title = :t;"),
                              {{QStringLiteral("o"), owner}, {QStringLiteral("t"), levels[i]}});
            if (found.isValid() && !found.isNull()) {
                owner = found.toInt();
                continue;
            }
        }
        const QVariantMap row {{QStringLiteral("OwnerID"), owner},
                               {QStringLiteral("Type"), 1},
                               {QStringLiteral("State"), 0},
                               {QStringLiteral("Title"), levels[i]},
                               {QStringLiteral("Path"), soFar}};
        owner = int(insert(QStringLiteral("ObjectTree"), last ? merged(row, more) : row));
    }
    return owner;
}

int TestRows::work(int objectId, const QString& name, const QVariantMap& more)
{
    return int(insert(QStringLiteral("Works"),
                      merged({{QStringLiteral("IObject"), objectId},
                              {QStringLiteral("Name_Work"), name},
                              {QStringLiteral("ICurrency"), 2},
                              {QStringLiteral("Active"), true}},
                             more)));
}

int TestRows::supply(int materialId, const QVariantMap& more)
{
    return int(insert(QStringLiteral("Supply"),
                      merged({{QStringLiteral("IMaterial"), materialId},
                              {QStringLiteral("ICurrency"), 2},
                              {QStringLiteral("Active"), true}},
                             more)));
}

int TestRows::currency(const QString& name)
{
    return int(insert(QStringLiteral("Currency"), {{QStringLiteral("Name_Currency"), name}}));
}

int TestRows::person(const QString& fio, const QVariantMap& more)
{
    return int(insert(QStringLiteral("Persons"), merged({{QStringLiteral("FIO"), fio}}, more)));
}

int TestRows::material(const QString& name, const QVariant& mark, const QVariantMap& more)
{
    return int(insert(
        QStringLiteral("Materials"),
        merged({{QStringLiteral("Name_Material"), name}, {QStringLiteral("Mark_Material"), mark}}, more)));
}

int TestRows::role(const QString& name, const QString& everyTarget)
{
    const int id = int(insert(QStringLiteral("Roles"), {{QStringLiteral("Name_Role"), name}}));
    // One statement copies the letters to every row of Targets, so the helper needs no list of
    // target codes and follows the schema.
    if (!everyTarget.isEmpty())
        m_conn.exec(QStringLiteral("insert into Oper (CodeOper, CodeTarget, IRole) "
                                   "select :c, CodeTarget, :r from Targets;"),
                    {{QStringLiteral("c"), everyTarget}, {QStringLiteral("r"), id}});
    return id;
}

int TestRows::roleWithRights(const QString& name, const QMap<int, QString>& rights, const QVariantMap& more)
{
    const int id = int(insert(QStringLiteral("Roles"), merged({{QStringLiteral("Name_Role"), name}}, more)));
    // Targets not in the map get no Oper row at all, which differs from a row with empty letters.
    for (auto it = rights.cbegin(); it != rights.cend(); ++it)
        right(id, it.key(), it.value());
    return id;
}

void TestRows::right(int roleId, int target, const QString& code)
{
    insert(QStringLiteral("Oper"),
           {{QStringLiteral("CodeOper"), code},
            {QStringLiteral("CodeTarget"), target},
            {QStringLiteral("IRole"), roleId}});
}

int TestRows::user(const QString& fio, const QVariant& role, const QVariant& login,
                   const QVariant& passwordHash)
{
    return int(insert(QStringLiteral("Users"),
                      {{QStringLiteral("FIO"), fio},
                       {QStringLiteral("IRole"), role},
                       {QStringLiteral("Login"), login},
                       {QStringLiteral("Password"), passwordHash}}));
}

void TestRows::administrator(const QString& name, const QString& passwordHash)
{
    insert(QStringLiteral("Info"),
           {{QStringLiteral("ID_Info"), 3},
            {QStringLiteral("Info_Name"), EncodeAdminRecord(name, passwordHash)}});
}
