#include "framework/ObjectSubtree.h"

#include <kit/data/Connection.h>

#include <algorithm>

QString ObjectSubtreeSql(const QString& param)
{
    // "union", not "union all": a key reached twice (a loop left by an old
    // copy of the data) is not walked again. ObjectTreeOwner serves each
    // step's look-up of the children.
    return QStringLiteral("(with recursive Subtree(ID) as (select ID from ObjectTree where ID = :%1 "
                          "union select t.ID from ObjectTree t join Subtree s on t.OwnerID = s.ID) "
                          "select ID from Subtree)")
        .arg(param);
}

QString InObjectSubtreeSql(const QString& column, const QString& param)
{
    return column + QStringLiteral(" in ") + ObjectSubtreeSql(param);
}

QList<qint64> ReadObjectSubtree(kit::Connection& connection, qint64 id)
{
    const kit::Connection::Rows rows = connection.select(
        QStringLiteral("select ID from ObjectTree where ID in ") + ObjectSubtreeSql() + QLatin1Char(';'),
        {{QStringLiteral("id"), id}});
    QList<qint64> keys;
    keys.reserve(rows.rows.size());
    for (const QVariantList& r : rows.rows)
        keys << r.value(0).toLongLong();
    std::sort(keys.begin(), keys.end());
    return keys;
}

QString InKeysSql(const QString& column, const QList<qint64>& keys)
{
    if (keys.isEmpty())
        return QStringLiteral("1 = 0");
    QString list;
    list.reserve(keys.size() * 7);
    for (const qint64 k : keys) {
        if (!list.isEmpty())
            list += QStringLiteral(", ");
        list += QString::number(k);
    }
    return column + QStringLiteral(" in (") + list + QLatin1Char(')');
}
