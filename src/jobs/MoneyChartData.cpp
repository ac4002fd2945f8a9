/*
 * Runs one grouped SQL statement over works, materials and income and folds its rows into a hash
 * of sums keyed by currency, year and month. ReadObject turns an object id into a key list for
 * Read, which replaces whatever the hash held. The currency list and the month series are then
 * computed from the hash alone, without another query. Sums are rounded after each step, so binary
 * remainders do not pile up in the running balance.
 */
#include "jobs/MoneyChartData.h"

#include "framework/ObjectSubtree.h"

#include <kit/data/Connection.h>

#include <algorithm>
#include <cmath>

namespace {

// Sums in whole cents, as the amounts are kept.
double cents(double v)
{
    return std::round(v * 100.0) / 100.0;
}

} // namespace

// The literals 0, 1 and 2 must match the Kind enum, because Read uses them as indexes into
// Sums::v. An empty list differs from null: it still adds the InKeysSql condition.
QString TMoneyChartData::Sql(const QList<qint64>* keys)
{
    auto limit = [keys](const QString& column) {
        return keys ? QStringLiteral(" and ") + InKeysSql(column, *keys) : QString();
    };
    // One pass over the three tables (the list views' joins are not needed);
    // the month is "yyyy-MM" text.
    return QStringLiteral("select Kind, Month, ICurrency, sum(Amount) from ("
                          "select 0 as Kind, strftime('%Y-%m', coalesce(EndDate, BeginDate)) as Month, "
                          "ICurrency, Summa as Amount from Works where Active") +
        limit(QStringLiteral("IObject")) +
        QStringLiteral(" union all select 1, strftime('%Y-%m', coalesce(s.SetDate, s.BuyDate, s.AskDate)), "
                       "r.ICurrency, r.Summa from RasMat r left join Supply s on s.ID_Supply = r.ISupply "
                       "where r.Active") +
        limit(QStringLiteral("r.IObject")) +
        QStringLiteral(" union all select 2, strftime('%Y-%m', Date_Incom), ICurrency, Value_Incom "
                       "from Incom where Active") +
        limit(QStringLiteral("IObject")) +
        QStringLiteral(") m where Month is not null and ICurrency is not null and Amount is not null "
                       "group by Kind, Month, ICurrency;");
}

void TMoneyChartData::Read(kit::Connection& connection, const QList<qint64>* keys)
{
    m_sums.clear();
    const kit::Connection::Rows rows = connection.select(Sql(keys));
    for (const QVariantList& r : rows.rows) {
        const int kind = r.value(0).toInt();
        const QString month = r.value(1).toString();
        const QDate first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
        if (kind < 0 || kind > 2 || !first.isValid())
            continue;
        // Up to three rows, one per kind, meet in one entry; operator[] creates it with zeros for
        // the first.
        Sums& s = m_sums[Key {r.value(2).toInt(), first.year(), first.month()}];
        s.v[kind] = cents(s.v[kind] + r.value(3).toDouble());
    }
}

void TMoneyChartData::ReadObject(kit::Connection& connection, qint64 id)
{
    if (id <= 0) {
        Read(connection, nullptr);
        return;
    }
    const QList<qint64> keys = ReadObjectSubtree(connection, id);
    Read(connection, &keys);
}

QList<int> TMoneyChartData::currencies() const
{
    QList<int> ids;
    for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it)
        if (!ids.contains(it.key().currency))
            ids << it.key().currency;
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<MoneyMonth> TMoneyChartData::months(int currency) const
{
    int first = 0, last = 0; // year * 12 + month - 1
    for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it) {
        if (it.key().currency != currency)
            continue;
        // Counting months in one run needs no special case at a year's end: March 2024 is 2024 *
        // 12 + 3 - 1 = 24290, and below 24290 / 12 gives back 2024 and 24290 % 12 + 1 gives 3.
        // Zero can therefore stand for "no month found yet".
        const int m = it.key().year * 12 + it.key().month - 1;
        if (first == 0 || m < first)
            first = m;
        if (m > last)
            last = m;
    }
    QList<MoneyMonth> out;
    if (first == 0)
        return out;
    double balance = 0;
    for (int m = first; m <= last; ++m) {
        MoneyMonth mm;
        mm.month = QDate(m / 12, m % 12 + 1, 1);
        // For a month without an entry value() returns zeros, so the balance carries over
        // unchanged.
        const Sums s = m_sums.value(Key {currency, m / 12, m % 12 + 1});
        mm.works = s.v[Works];
        mm.materials = s.v[Materials];
        mm.income = s.v[Income];
        balance = cents(balance + mm.income - mm.works - mm.materials);
        mm.balance = balance;
        out << mm;
    }
    return out;
}
