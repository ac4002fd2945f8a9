#pragma once
// The currencies of the Currency table as money columns: each amount of the
// summary and report views is in exactly one column, that of its currency.
// The views carry SummaRub, SummaDoll, SummaEuro and SummaUE for the four
// currencies every database starts with; a currency added later gets a
// column its statement computes ("Summa5"), so that no view changes.

#include <QList>
#include <QString>

namespace kit {
class Connection;
}

struct CurrencyColumn {
    int id = 0;
    QString name;  // as the interface shows it
    QString field; // the money column of the views or of the statement
    friend bool operator==(const CurrencyColumn&, const CurrencyColumn&) = default;
};

// The column of a currency's amounts.
QString MoneyFieldOf(int currencyId);
// Whether the views themselves have that column (the four first currencies).
bool IsViewMoneyField(int currencyId);

// The currencies in the table's order (by key). The four first are named in
// the interface language while they keep a stock name; the others as stored.
QList<CurrencyColumn> ReadCurrencyColumns(kit::Connection* connection);

// ", iif(ID_Currency = 5, amount, null) as Summa5" for every currency whose
// column the views lack: what a "select *" of a money view adds to show
// each currency in a column of its own.
QString ExtraMoneyColumnsSql(const QList<CurrencyColumn>& currencies, const QString& amount);

// What "select * from" names to read a money view with a column per
// currency: the view itself while it has them all, else the view with the
// added columns under the view's own name, "(select *, ... from PivotView)
// as PivotView", so that a condition, a value list or a grouping names an
// added column as it names the view's.
QString MoneySourceSql(const QList<CurrencyColumn>& currencies, const QString& view, const QString& amount);
