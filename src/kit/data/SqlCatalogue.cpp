/*
 * Keeps the relations in a list and, beside it, a hash from lower-cased name to the first spelling
 * met. Names pass through remember before they are stored, so a relation or column added later
 * takes the spelling already known. Lookups walk the list and compare names without regard to
 * case. Dropping a relation leaves its spellings in the hash, and clear empties both.
 */
#include "SqlCatalogue.h"

namespace kit {

const SqlCatalogue::Column* SqlCatalogue::Relation::column(const QString& n) const
{
    for (const Column& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void SqlCatalogue::remember(const QString& name)
{
    // The present value is read back as the one to store, so the first spelling wins: after
    // "OrderId", a later "ORDERID" changes nothing.
    if (!name.isEmpty())
        m_spelling.insert(name.toLower(), m_spelling.value(name.toLower(), name));
}

void SqlCatalogue::addRelation(const Relation& r)
{
    // Without this a table declared again would be listed twice, and lookups would stop at the
    // older entry.
    dropRelation(r.name);
    remember(r.name);
    Relation kept = r;
    // Every column takes the spelling the database knows it by, so a name
    // spelled two ways in the schema is still one name.
    kept.name = spelling(r.name);
    for (Column& c : kept.columns) {
        remember(c.name);
        c.name = spelling(c.name);
    }
    m_relations << kept;
}

void SqlCatalogue::addColumn(const QString& relation, const Column& c)
{
    for (Relation& r : m_relations)
        if (r.name.compare(relation, Qt::CaseInsensitive) == 0) {
            remember(c.name);
            Column kept = c;
            kept.name = spelling(c.name);
            r.columns << kept;
            return;
        }
}

void SqlCatalogue::dropRelation(const QString& name)
{
    for (qsizetype i = 0; i < m_relations.size(); ++i)
        if (m_relations[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            m_relations.removeAt(i);
            return;
        }
}

void SqlCatalogue::addName(const QString& name)
{
    remember(name);
}

void SqlCatalogue::clear()
{
    m_relations.clear();
    m_spelling.clear();
}

const SqlCatalogue::Relation* SqlCatalogue::relation(const QString& name) const
{
    for (const Relation& r : m_relations)
        if (r.name.compare(name, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

QString SqlCatalogue::spelling(const QString& name) const
{
    return m_spelling.value(name.toLower());
}

bool SqlCatalogue::isBooleanColumn(const QString& column) const
{
    // The search goes by column name across the tables, since a statement may give no table; views
    // are passed over because their columns carry no type.
    for (const Relation& r : m_relations) {
        if (r.view)
            continue;
        if (const Column* c = r.column(column); c && c->boolean)
            return true;
    }
    return false;
}

QString SqlCatalogue::primaryKey(const QString& table) const
{
    if (const Relation* r = relation(table))
        for (const Column& c : r->columns)
            if (c.primaryKey)
                return c.name;
    return {};
}

} // namespace kit
