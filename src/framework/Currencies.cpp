/*
 * Turns the rows of Currency into named money columns and builds the SQL for those the views lack.
 * kStock settles both questions: an id listed there has a fixed field and may have its name
 * translated, while another id gets a computed field. ReadCurrencyColumns makes the list that the
 * SQL builders take.
 */
#include "framework/Currencies.h"

#include "kit/data/Connection.h"
#include "shared/Translation.h"

namespace {
struct Stock {
    int id;
    const char* field;
    const char* key;
    const char* storedName; // the name a new database gives it
};
// The names are those of the seed rows; an upgrade stores the translated
// names of 2, 3 and 4 too.
const Stock kStock[] = {
    {1, "SummaRub", "TNS_RUB", "Рубль"},
    {2, "SummaDoll", "TNS_DOLL", "Доллар"},
    {3, "SummaEuro", "TNS_EURO", "Евро"},
    {4, "SummaUE", "TNS_UE", "У.е."},
};

const Stock* stockOf(int id)
{
    for (const Stock& s : kStock)
        if (s.id == id)
            return &s;
    return nullptr;
}

// An empty name counts as a stock one. For id 1, "Рубль" gives the translation of TNS_RUB, as does
// that key's text in another section of the language file; a different name is returned unchanged.
QString interfaceName(int id, const QString& stored)
{
    const Stock* s = stockOf(id);
    if (!s)
        return stored;
    const QString key = QLatin1String(s->key);
    const QString stock = QString::fromUtf8(s->storedName);
    if (stored.isEmpty() || stored == stock)
        return TranslateKey(key);
    // A name some language of the file gives it (an upgrade stores them).
    if (LanguageFile)
        for (const QString& section : LanguageFile->sections())
            if (stored == LanguageFile->readString(section, key, QString()))
                return TranslateKey(key);
    // A name the firm gave it stays.
    return stored;
}
} // namespace

QString MoneyFieldOf(int currencyId)
{
    if (const Stock* s = stockOf(currencyId))
        return QLatin1String(s->field);
    return QStringLiteral("Summa%1").arg(currencyId);
}

bool IsViewMoneyField(int currencyId)
{
    return stockOf(currencyId) != nullptr;
}

QList<CurrencyColumn> ReadCurrencyColumns(kit::Connection* connection)
{
    QList<CurrencyColumn> out;
    if (!connection)
        return out;
    const kit::Connection::Rows rows = connection->select(
        QStringLiteral("select ID_Currency, Name_Currency from Currency order by ID_Currency"));
    for (const QVariantList& r : rows.rows) {
        const int id = r.value(0).toInt();
        out.append({id, interfaceName(id, r.value(1).toString()), MoneyFieldOf(id)});
    }
    return out;
}

// Ids 1 and 5 with the amount Summa give ", iif(ID_Currency = 5, Summa, null) as Summa5". The
// amount and field go in by one arg call, so a percent sign and digit inside the amount is not
// taken for a placeholder.
QString ExtraMoneyColumnsSql(const QList<CurrencyColumn>& currencies, const QString& amount)
{
    QString sql;
    for (const CurrencyColumn& c : currencies)
        if (!IsViewMoneyField(c.id))
            sql += QStringLiteral(", iif(ID_Currency = %1, %2, null) as %3").arg(c.id).arg(amount, c.field);
    return sql;
}

// The result is empty of additions when the list holds stock currencies only or nothing, and the
// plain view name is then enough.
QString MoneySourceSql(const QList<CurrencyColumn>& currencies, const QString& view, const QString& amount)
{
    const QString extra = ExtraMoneyColumnsSql(currencies, amount);
    if (extra.isEmpty())
        return view;
    return QStringLiteral("(select *%1 from %2) as %2").arg(extra, view);
}
