#pragma once
// The money columns of a grid over a money view: one per currency of the
// Currency table, in its order, after the currency's name, each headed by
// the currency's name and summed in the footer. A currency added while the
// window is open gets its column when the tab reads the currencies again.

#include "framework/Currencies.h"

#include <QList>
#include <QString>

namespace kit {
class Connection;
class DataGrid;
class DataSet;
} // namespace kit

class TMoneyColumns {
public:
    struct Design {
        QString view;       // the money view
        QString amount;     // its column of each row's amount
        QString afterField; // the grid column the money columns follow
        QString headingKey; // a heading over the currencies' names, or empty
        int width = 80;
    };

    TMoneyColumns(kit::DataGrid* grid, const Design& design);

    // Reads the currencies and sets the grid's columns; the statement that
    // reads the view with a column per currency, for the tab's data set.
    QString Read(kit::Connection* connection);
    // Reads the currencies again; when they changed, the closed data set
    // reads the new columns (its filter line kept) and the grid shows them.
    // True when the statement changed.
    bool Update(kit::Connection* connection, kit::DataSet* ds);
    // The fields' labels: each currency's name, under the heading.
    void ApplyLabels(kit::DataSet* ds) const;
    // The names again, in the interface language.
    void Translate(kit::Connection* connection, kit::DataSet* ds);

    const QList<CurrencyColumn>& currencies() const { return m_currencies; }
    QString source() const;

private:
    // The grid's columns for m_currencies; shown: the currencies it had.
    void SetColumns(const QList<CurrencyColumn>& shown);

    kit::DataGrid* m_grid;
    Design m_design;
    QList<CurrencyColumn> m_currencies;
};
