#pragma once
// An object's money by month, read in one grouped statement: the works
// charged, the materials consumed and the income received in each month and
// currency, and the running balance (income less works and materials).
// Kept apart from the chart so that the sums can be checked without widgets.
//
// A work counts in the month it ends (it starts, while no end is set); a
// consumption row in the month its supply was received (paid, ordered, while
// that is not set); an income in the month it was received. Rows switched
// off, and rows without a date, count nowhere.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace kit {
class Connection;
}

struct MoneyMonth {
    QDate month; // the first day
    double works = 0;
    double materials = 0;
    double income = 0;
    double balance = 0; // every month's income less charges up to this one
};

class TMoneyChartData {
public:
    enum Kind { Works = 0, Materials = 1, Income = 2 };

    // The statement over the objects keys lists (all objects when null).
    static QString Sql(const QList<qint64>* keys);
    // Reads the sums of the objects `keys` list, or of all objects.
    void Read(kit::Connection& connection, const QList<qint64>* keys);
    // The object `id` and those below it, or all objects when id is 0.
    void ReadObject(kit::Connection& connection, qint64 id);

    // The currencies that have an amount, ascending.
    QList<int> currencies() const;
    // The months from the first to the last with an amount in the currency,
    // those without one included (as zeros).
    QList<MoneyMonth> months(int currency) const;
    bool isEmpty() const { return m_sums.isEmpty(); }

private:
    struct Key {
        int currency;
        int year;
        int month;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.currency, k.year, k.month);
        }
    };
    struct Sums {
        double v[3] = {0, 0, 0};
    };
    QHash<Key, Sums> m_sums;
};
