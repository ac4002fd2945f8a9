/*
 * Keeps a grid's money columns and its data set's statement in step with one shared list of
 * currencies. Read fills the list, sets up the columns and returns the statement; Update later
 * compares the list with the table and exchanges the old statement for the new one inside the
 * command text. Labels sit on the data set's fields, so they can be applied only while it has
 * fields.
 */
#include "jobs/MoneyColumns.h"

#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/TextCompare.h>
#include <kit/grid/DataGrid.h>
#include <kit/grid/GridColumn.h>

#include <algorithm>

TMoneyColumns::TMoneyColumns(kit::DataGrid* grid, const Design& design)
    : m_grid(grid)
    , m_design(design)
{ }

QString TMoneyColumns::source() const
{
    return MoneySourceSql(m_currencies, m_design.view, m_design.amount);
}

QString TMoneyColumns::Read(kit::Connection* connection)
{
    m_currencies = ReadCurrencyColumns(connection);
    // With no earlier currencies passed, nothing is removed; columns are only added or moved.
    SetColumns({});
    return source();
}

bool TMoneyColumns::Update(kit::Connection* connection, kit::DataSet* ds)
{
    const QList<CurrencyColumn> now = ReadCurrencyColumns(connection);
    if (now == m_currencies)
        return false;
    // Must be taken before m_currencies changes, since source() builds its text from that list.
    const QString before = source();
    const QList<CurrencyColumn> shown = m_currencies;
    m_currencies = now;
    SetColumns(shown);
    ApplyLabels(ds);
    const QString after = source();
    // The lists can differ while the statement stays the same; columns and labels are then already
    // up to date and the data set is left open.
    if (after == before)
        return false;
    if (ds->isActive())
        ds->close();
    // The table is the first thing after "from"; the filter line stays.
    QString text = ds->commandText();
    const int at = int(text.indexOf(before));
    if (at >= 0)
        text.replace(at, before.size(), after);
    ds->setCommandText(text);
    return true;
}

void TMoneyColumns::SetColumns(const QList<CurrencyColumn>& shown)
{
    // Columns of currencies no longer in the table go.
    for (const CurrencyColumn& old : shown) {
        const bool kept = std::any_of(m_currencies.cbegin(), m_currencies.cend(),
                                      [&](const CurrencyColumn& c) { return c.field == old.field; });
        if (!kept)
            if (kit::GridColumn* col = m_grid->columnByField(old.field))
                m_grid->removeColumn(col);
    }
    kit::GridColumn* after = m_grid->columnByField(m_design.afterField);
    // If the column to follow is at position 2, the currencies take 3, 4, 5 and so on in list
    // order.
    int position = after ? m_grid->columnPosition(after) : m_grid->columnCount() - 1;
    for (const CurrencyColumn& c : m_currencies) {
        ++position;
        kit::GridColumn* col = m_grid->columnByField(c.field);
        if (!col) {
            col = m_grid->addColumn(c.field, QString(), m_design.width);
            col->setFooterKind(kit::FooterKind::MoneySum);
            if (after)
                col->setTitleButton(after->titleButton());
        }
        m_grid->moveColumn(col, position);
    }
    m_grid->setFooterLocale(kit::text::locale());
}

void TMoneyColumns::ApplyLabels(kit::DataSet* ds) const
{
    if (!ds || ds->fieldCount() == 0)
        return;
    // The bar joins heading and name: "Sum" and "EUR" would give "Sum|EUR".
    const QString heading =
        m_design.headingKey.isEmpty() ? QString() : TranslateKey(m_design.headingKey) + QLatin1Char('|');
    for (const CurrencyColumn& c : m_currencies)
        if (kit::Field* f = ds->findField(c.field))
            f->setDisplayLabel(heading + c.name);
}

void TMoneyColumns::Translate(kit::Connection* connection, kit::DataSet* ds)
{
    // The stock currencies' names follow the language; the columns stay.
    const QList<CurrencyColumn> now = ReadCurrencyColumns(connection);
    // Only names are taken over, matched by id. Storing the new list whole would hide an added or
    // removed currency from Update, which would then find no difference and leave the columns as
    // they were.
    QList<CurrencyColumn> named = m_currencies;
    for (CurrencyColumn& c : named)
        for (const CurrencyColumn& n : now)
            if (n.id == c.id)
                c.name = n.name;
    m_currencies = named;
    m_grid->setFooterLocale(kit::text::locale());
    ApplyLabels(ds);
}
